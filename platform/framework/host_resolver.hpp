#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>
#include <boost/system/error_code.hpp>

namespace framework {

// Turns a host name into addresses for the channels. The default asks the
// machine's resolver on the IoService worker; tests put a stand-in in its
// place so that no lookup leaves the machine.
class HostResolver {
 public:
  using Done = std::function<void(const boost::system::error_code& error,
                                  const std::vector<boost::asio::ip::address>& addresses)>;
  virtual ~HostResolver() = default;
  // DONE runs once, on any thread.
  virtual void Resolve(const std::string& host, Done done) = 0;
};

// The machine's resolver, asynchronous on the IoService.
class SystemHostResolver final : public HostResolver {
 public:
  void Resolve(const std::string& host, Done done) override;
};

}  // namespace framework
