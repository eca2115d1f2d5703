#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/kcp/kcp_engine.hpp"

namespace bremecho {

// bremecho's KCP side: one engine per client address and conversation id on
// the server's datagram socket, each message one frame answered by ANSWER
// (nothing for a frame it drops). Runs on the server's I/O thread.
class KcpEcho {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Answer = std::function<std::optional<Bytes>(const Bytes& frame)>;

  KcpEcho(boost::asio::io_context& io, boost::asio::ip::udp::socket& socket, Answer answer);

  void Datagram(const boost::asio::ip::udp::endpoint& peer, const std::uint8_t* data, std::size_t size);
  std::size_t LinkCount() const noexcept { return links_.size(); }

 private:
  using Key = std::pair<boost::asio::ip::udp::endpoint, std::uint32_t>;

  kcp::Engine& LinkOf(const Key& key);
  void Serve(kcp::Engine& engine);
  void Tick();

  boost::asio::ip::udp::socket& socket_;
  Answer answer_;
  boost::asio::steady_timer timer_;
  std::map<Key, std::unique_ptr<kcp::Engine>> links_;
};

}  // namespace bremecho
