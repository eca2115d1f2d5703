// TCP loopback echo round trips per second: one message at a time through a
// framework channel (service types 0 and 1, the world stepped on the fed clock
// without sleeping) against a bare Boost.Asio client sending and reading the
// same framed bytes, in the same run and against the same in-process echo
// server. The goal is at least 0.8 times the bare client's rate.
//
//   network_echo_bench [ROUND_TRIPS] [PAYLOAD_BYTES]   (defaults 20000 and 64)

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler (compensating_work_started, inlined into completion handlers) that
// cannot happen: handlers run on a thread of the scheduler, which has its
// thread record.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "net/network_channel_helper.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/network_component.hpp"

namespace {

using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Echoes every byte back on each accepted connection, one thread each.
class EchoServer {
 public:
  EchoServer() : acceptor_(io_, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
    thread_ = std::thread([this] {
      for (;;) {
        tcp::socket socket(io_);
        boost::system::error_code error;
        acceptor_.accept(socket, error);
        if (error) {
          return;
        }
        socket.set_option(tcp::no_delay(true));
        std::thread([socket = std::move(socket)]() mutable {
          std::uint8_t buffer[65536];
          boost::system::error_code failure;
          for (;;) {
            const std::size_t n = socket.read_some(boost::asio::buffer(buffer), failure);
            if (failure || boost::asio::write(socket, boost::asio::buffer(buffer, n), failure) != n) {
              return;
            }
          }
        }).detach();
      }
    });
  }
  ~EchoServer() {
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

double ChannelRoundTrips(int port, int type, int trips, const base::Bytes& payload) {
  engine::World world;
  auto& root = world.CreateGameObject("Network");
  root.AddComponent<framework::EventComponent>();
  auto& network = root.AddComponent<framework::NetworkComponent>();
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

double BareRoundTrips(int port, int trips, const base::Bytes& payload) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
  socket.set_option(tcp::no_delay(true));
  base::Bytes frame{0, 0, 0, static_cast<std::uint8_t>(payload.size() + 6), 0, 0, 0, 0, 0, 1};
  frame.insert(frame.end(), payload.begin(), payload.end());
  base::Bytes answer(frame.size());
  const auto start = Clock::now();
  for (int trip = 0; trip < trips; ++trip) {
    boost::asio::write(socket, boost::asio::buffer(frame));
    boost::asio::read(socket, boost::asio::buffer(answer));
  }
  return trips / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int payload_bytes = argc > 2 ? std::atoi(argv[2]) : 64;
  if (trips <= 0 || payload_bytes < 0 || payload_bytes > 240) {
    std::fprintf(stderr, "usage: network_echo_bench [ROUND_TRIPS] [PAYLOAD_BYTES (0..240)]\n");
    return 2;
  }
  const base::Bytes payload(static_cast<std::size_t>(payload_bytes), 0x42);
  EchoServer server;
  const double bare = BareRoundTrips(server.Port(), trips, payload);
  const double async_channel = ChannelRoundTrips(server.Port(), 0, trips, payload);
  const double sync_channel = ChannelRoundTrips(server.Port(), 1, trips, payload);
  framework::IoService::Instance().Shutdown();
  std::printf("%d round trips of %d payload bytes on 127.0.0.1\n", trips, payload_bytes);
  std::printf("%-44s %10.0f round trips/s\n", "bare Boost.Asio client (blocking)", bare);
  std::printf("%-44s %10.0f round trips/s   ratio %.3f\n", "channel, service type 0 (I/O worker)", async_channel,
              async_channel / bare);
  std::printf("%-44s %10.0f round trips/s   ratio %.3f\n", "channel, service type 1 (main-thread reads)",
              sync_channel, sync_channel / bare);
  std::printf("goal: at least 0.8 of the bare client\n");
  return 0;
}
