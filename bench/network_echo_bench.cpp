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


#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "bench/echo_bench_support.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/network_component.hpp"

namespace {

using echo_bench::Clock;
using echo_bench::tcp;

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
  echo_bench::Server server(echo_bench::EchoBytes);
  const double bare = BareRoundTrips(server.Port(), trips, payload);
  const double async_channel = echo_bench::ChannelRoundTrips(server.Port(), 0, trips, payload);
  const double sync_channel = echo_bench::ChannelRoundTrips(server.Port(), 1, trips, payload);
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
