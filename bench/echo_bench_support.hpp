#pragma once

// What the loopback echo benchmarks share: an in-process server, a byte echo,
// and channel round trips on a stepped world.

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include "net/network_channel_helper.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/network_component.hpp"

namespace echo_bench {

using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Accepts on 127.0.0.1 and runs SERVE for each connection on a thread of its own.
class Server {
 public:
  explicit Server(std::function<void(tcp::socket)> serve)
      : acceptor_(io_, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
    thread_ = std::thread([this, serve = std::move(serve)] {
      for (;;) {
        tcp::socket socket(io_);
        boost::system::error_code error;
        acceptor_.accept(socket, error);
        if (error) {
          return;
        }
        socket.set_option(tcp::no_delay(true));
        std::thread(serve, std::move(socket)).detach();
      }
    });
  }
  ~Server() {
    // Closing alone does not wake a blocked accept; shutting it down does.
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    thread_.join();
  }
  int Port() const { return acceptor_.local_endpoint().port(); }

 private:
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

inline void EchoBytes(tcp::socket socket) {
  std::uint8_t buffer[65536];
  boost::system::error_code failure;
  for (;;) {
    const std::size_t n = socket.read_some(boost::asio::buffer(buffer), failure);
    if (failure || boost::asio::write(socket, boost::asio::buffer(buffer, n), failure) != n) {
      return;
    }
  }
}

// Round trips per second of one packet at a time through a channel of
// service TYPE to 127.0.0.1:PORT, the world stepped on the fed clock without
// sleeping; PREPARE registers channel kinds the manager lacks.
inline double ChannelRoundTrips(int port, int type, int trips, const base::Bytes& payload,
                                const std::function<void(framework::NetworkComponent&)>& prepare = {}) {
  engine::World world;
  auto& root = world.CreateGameObject("Network");
  root.AddComponent<framework::EventComponent>();
  auto& network = root.AddComponent<framework::NetworkComponent>();
  if (prepare) {
    prepare(network);
  }
  auto helper = std::make_shared<Brem::NetworkChannelHelper>();
  int answers = 0;
  helper->OnReceiveMessage = decltype(helper->OnReceiveMessage)::Make(
      [&](std::uint16_t, std::uint16_t, std::int16_t, const base::Bytes&) { ++answers; });
  auto channel = network.CreateNetworkChannel("bench", type, helper);
  channel->Connect("127.0.0.1", port);
  while (!channel->Connected()) {
    world.Step(0.0f);
  }
  const auto start = Clock::now();
  for (int trip = 0; trip < trips; ++trip) {
    helper->SendMessage(static_cast<std::uint16_t>(trip), 0, 1, payload);
    while (answers <= trip) {
      world.Step(0.0f);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  channel->Close();
  return trips / seconds;
}

}  // namespace echo_bench
