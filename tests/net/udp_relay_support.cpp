/*
 * Relays datagrams between one client and a server through two sockets, front for the client and
 * back for the server. Each receive handler passes its datagram to Forward, which draws its fate,
 * and then starts the next receive. Once the constructor has started the thread, the handlers and
 * timers run there alone, so State needs no lock; the two counters are read from outside and are
 * atomic.
 */
#include "tests/net/udp_relay_support.hpp"

#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <array>
#include <functional>
#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace brem_test {

using boost::asio::ip::udp;

// io comes first because members are destroyed in reverse order: the sockets must go before the
// context they use.
struct UdpRelay::State {
  boost::asio::io_context io;
  udp::socket front{io, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)};
  udp::socket back{io, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)};
  udp::endpoint server;
  std::optional<udp::endpoint> client;
  udp::endpoint from;
  std::array<std::uint8_t, 65536> front_buffer{};
  std::array<std::uint8_t, 65536> back_buffer{};
  Shape shape;
  std::mt19937 rng;
  std::function<void()> receive_front;
  std::function<void()> receive_back;
};

namespace {

void Forward(UdpRelay::Shape& shape, std::mt19937& rng, boost::asio::io_context& io, udp::socket& socket,
             udp::endpoint to, const std::uint8_t* data, std::size_t size, std::atomic<std::uint64_t>& dropped,
             std::atomic<std::uint64_t>& forwarded) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // chance lies in [0, 1), so a loss of 0.0 drops nothing and 1.0 drops everything.
  if (chance(rng) < shape.loss) {
    ++dropped;
    return;
  }
  const int copies = chance(rng) < shape.duplicate ? 2 : 1;
  for (int i = 0; i < copies; ++i) {
    ++forwarded;
    // Each copy draws its own delay, so a doubled datagram may arrive out of order with its twin.
    // With jitter_ms 5 the draw is 0 to 5, and 0 sends at once.
    const int delay = shape.jitter_ms > 0 ? std::uniform_int_distribution<int>(0, shape.jitter_ms)(rng) : 0;
    if (delay == 0) {
      boost::system::error_code ignored;
      socket.send_to(boost::asio::buffer(data, size), to, 0, ignored);
      continue;
    }
    // The next receive may refill the receive buffer before the timer fires, so a delayed copy
    // needs its own bytes.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
    auto timer = std::make_shared<boost::asio::steady_timer>(io, std::chrono::milliseconds(delay));
    // The handler holds the timer, which would otherwise be destroyed and cancelled when this
    // function returns.
    timer->async_wait([&socket, to, bytes, timer](const boost::system::error_code& error) {
      if (!error) {
        boost::system::error_code ignored;
        socket.send_to(boost::asio::buffer(*bytes), to, 0, ignored);
      }
    });
  }
}

}  // namespace

UdpRelay::UdpRelay(int server_port, Shape shape) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.server = udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server_port));
  s.shape = shape;
  s.rng.seed(shape.seed);
  port_ = s.front.local_endpoint().port();
  s.receive_front = [this, &s] {
    s.front.async_receive_from(boost::asio::buffer(s.front_buffer), s.from,
                               [this, &s](const boost::system::error_code& error, std::size_t n) {
                                 if (error == boost::asio::error::operation_aborted) {
                                   return;
                                 }
                                 if (!error) {
                                   if (!s.client) {
                                     s.client = s.from;
                                   }
                                   // Datagrams from another sender are dropped without being
                                   // counted.
                                   if (s.from == *s.client) {
                                     Forward(s.shape, s.rng, s.io, s.back, s.server, s.front_buffer.data(), n,
                                             dropped_, forwarded_);
                                   }
                                 }
                                 s.receive_front();
                               });
  };
  s.receive_back = [this, &s] {
    s.back.async_receive(boost::asio::buffer(s.back_buffer),
                         [this, &s](const boost::system::error_code& error, std::size_t n) {
                           if (error == boost::asio::error::operation_aborted) {
                             return;
                           }
                           if (!error && s.client) {
                             Forward(s.shape, s.rng, s.io, s.front, *s.client, s.back_buffer.data(), n, dropped_,
                                     forwarded_);
                           }
                           s.receive_back();
                         });
  };
  // Connecting before the first receive makes the system deliver only the server's datagrams to
  // this socket.
  s.back.connect(s.server);
  s.receive_front();
  s.receive_back();
  thread_ = std::thread([&s] { s.io.run(); });
}

UdpRelay::~UdpRelay() {
  // The thread uses this object and State, so it has to finish before either is destroyed; delayed
  // datagrams still waiting are never sent.
  state_->io.stop();
  thread_.join();
}

}  // namespace brem_test
