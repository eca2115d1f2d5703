/*
 * Turns host entries and host names into IP addresses. Literal addresses are answered at once,
 * while other names go through an asynchronous resolver whose outcome is posted to the main thread
 * queue. A failed or empty lookup still reaches the callback, as an empty optional.
 */
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "platform/framework/io_service.hpp"
#include "platform/framework/main_thread_queue.hpp"
#include "tools/tools.hpp"

namespace Brem {

// Returns the first IPv4 address in list order; a list holding only IPv6 entries gives nullopt.
std::optional<boost::asio::ip::address> Tools::GetIpAddressFromIpHostEntry(const IPHostEntry& ipHostEntry) {
  for (const auto& address : ipHostEntry.AddressList) {
    if (address.is_v4()) {
      return address;
    }
  }
  return std::nullopt;
}

void Tools::GetIpAddress(const std::string& host, IpAddressCallback callback) {
  boost::system::error_code parse_error;
  const auto literal = boost::asio::ip::make_address(host, parse_error);
  if (!parse_error) {
    if (callback) {
      // Runs inside the caller's own call, before GetIpAddress returns, unlike the posted path
      // below.
      callback(literal);
    }
    return;
  }
  using Resolver = boost::asio::ip::tcp::resolver;
  // The handler captures this shared pointer, keeping the resolver alive after the function
  // returns; destroying it earlier would cancel the lookup.
  auto resolver = std::make_shared<Resolver>(framework::IoService::Instance().Context());
  resolver->async_resolve(
      host, "",
      [resolver, host, callback = std::move(callback)](const boost::system::error_code& error,
                                                       const Resolver::results_type& results) {
        std::optional<boost::asio::ip::address> address;
        if (error) {
          framework::Log::Warning(
              framework::Format("GetIpAddress: lookup of \"{0}\" failed: {1}", host, error.message()));
        } else if (!results.empty()) {
          address = results.begin()->endpoint().address();
        }
        if (callback) {
          framework::MainThreadQueue::Instance().Post([callback, address] { callback(address); });
        }
      });
}

}  // namespace Brem
