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

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "net/network_channel_helper.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/network_component.hpp"

namespace {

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

void EchoBytes(tcp::socket socket) {
  std::uint8_t buffer[65536];
  boost::system::error_code failure;
  for (;;) {
    const std::size_t n = socket.read_some(boost::asio::buffer(buffer), failure);
    if (failure || boost::asio::write(socket, boost::asio::buffer(buffer, n), failure) != n) {
      return;
    }
  }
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

double ChannelRoundTrips(int port, int type, int trips, const base::Bytes& payload) {
  engine::World world;
  auto& root = world.CreateGameObject("Network");
  root.AddComponent<framework::EventComponent>();
  auto& network = root.AddComponent<framework::NetworkComponent>();
  network.RegisterChannelKind(4, [](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                    framework::NetworkChannelContext context) {
    return std::make_shared<Brem::WssNetworkChannel>(std::move(name), std::move(helper), std::move(context), false,
                                                     Brem::WssTlsOptions{});
  });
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
    tcp_rate = ChannelRoundTrips(tcp_server.Port(), 0, trips, payload);
    ws_rate = ChannelRoundTrips(ws_server.Port(), 4, trips, payload);
    framework::IoService::Instance().Shutdown();
  }
  std::printf("%d round trips of %d payload bytes on 127.0.0.1\n", trips, payload_bytes);
  std::printf("%-40s %10.0f round trips/s\n", "TCP channel, service type 0", tcp_rate);
  std::printf("%-40s %10.0f round trips/s   ratio %.3f\n", "WebSocket channel, service type 4", ws_rate,
              ws_rate / tcp_rate);
  std::printf("goal: at least 0.7 of the TCP channel\n");
  return 0;
}
