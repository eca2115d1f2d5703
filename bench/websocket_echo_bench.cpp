// Loopback echo round trips per second of one packet at a time: the WebSocket
// channel (service type 4) against the TCP channel (service type 0), each
// against an in-process echo server of its own protocol, the world stepped on
// the fed clock without sleeping, in the same run. The goal is at least 0.7
// times the TCP channel's rate.
//
//   websocket_echo_bench [ROUND_TRIPS] [PAYLOAD_BYTES]   (defaults 20000 and 64)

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
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "bench/echo_bench_support.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/network_component.hpp"

namespace {

using echo_bench::EchoBytes;
using echo_bench::Server;
using echo_bench::tcp;

void RegisterWebSocket(framework::NetworkComponent& network) {
  network.RegisterChannelKind(4, [](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                    framework::NetworkChannelContext context) {
    return std::make_shared<Brem::WssNetworkChannel>(std::move(name), std::move(helper), std::move(context), false,
                                                     Brem::WssTlsOptions{});
  });
}

void EchoMessages(tcp::socket socket) {
  boost::beast::websocket::stream<tcp::socket> ws(std::move(socket));
  boost::system::error_code failure;
  ws.accept(failure);
  boost::beast::flat_buffer buffer;
  ws.binary(true);
  while (!failure) {
    ws.read(buffer, failure);
    if (!failure) {
      ws.write(buffer.data(), failure);
      buffer.consume(buffer.size());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int payload_bytes = argc > 2 ? std::atoi(argv[2]) : 64;
  if (trips <= 0 || payload_bytes < 0 || payload_bytes > 65000) {
    std::fprintf(stderr, "usage: websocket_echo_bench [ROUND_TRIPS] [PAYLOAD_BYTES (0..65000)]\n");
    return 2;
  }
  const base::Bytes payload(static_cast<std::size_t>(payload_bytes), 0x42);
  double tcp_rate = 0;
  double ws_rate = 0;
  {
    Server tcp_server(EchoBytes);
    Server ws_server(EchoMessages);
    tcp_rate = echo_bench::ChannelRoundTrips(tcp_server.Port(), 0, trips, payload);
    ws_rate = echo_bench::ChannelRoundTrips(ws_server.Port(), 4, trips, payload, RegisterWebSocket);
    framework::IoService::Instance().Shutdown();
  }
  std::printf("%d round trips of %d payload bytes on 127.0.0.1\n", trips, payload_bytes);
  std::printf("%-40s %10.0f round trips/s\n", "TCP channel, service type 0", tcp_rate);
  std::printf("%-40s %10.0f round trips/s   ratio %.3f\n", "WebSocket channel, service type 4", ws_rate,
              ws_rate / tcp_rate);
  std::printf("goal: at least 0.7 of the TCP channel\n");
  return 0;
}
