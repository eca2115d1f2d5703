/*
 * Reduces a Boost error code to one number by its category; Asio's own end-of-file error, for
 * example, gives -1.
 */
#include "platform/framework/network_types.hpp"

#include <boost/system/error_code.hpp>

namespace framework {

int SocketErrorOf(const boost::system::error_code& error) noexcept {
  if (!error) {
    return 0;
  }
  if (error.category() == boost::system::system_category() ||
      error.category() == boost::system::generic_category()) {
    return error.value();
  }
  return -1;
}

}  // namespace framework
