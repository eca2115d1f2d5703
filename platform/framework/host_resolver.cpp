/*
 * Looks up a host name with an asynchronous Asio resolver on the IoService context and hands the
 * outcome to a callback.
 */
#include "platform/framework/host_resolver.hpp"

#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "platform/framework/io_service.hpp"

namespace framework {

void SystemHostResolver::Resolve(const std::string& host, Done done) {
  using boost::asio::ip::tcp;
  auto resolver = std::make_shared<tcp::resolver>(IoService::Instance().Context());
  // The handler captures the resolver to keep it alive, since destroying it would cancel the
  // lookup.
  resolver->async_resolve(host, "", [resolver, done = std::move(done)](const boost::system::error_code& error,
                                                                      const tcp::resolver::results_type& results) {
    // Stays empty on an error.
    std::vector<boost::asio::ip::address> addresses;
    for (const auto& entry : results) {
      addresses.push_back(entry.endpoint().address());
    }
    done(error, addresses);
  });
}

}  // namespace framework
