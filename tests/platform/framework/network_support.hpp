#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include "platform/base/bytes.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/network_channel.hpp"
#include "platform/framework/network_events.hpp"

namespace framework_test {

// A packet of the test framing: a 4-byte big-endian length, then the body.
class TestPacket final : public framework::Packet {
 public:
  static int EventId() { return framework::EventIdOf<TestPacket>(); }
  int Id() const override { return EventId(); }
  void Clear() override { body.clear(); }
  base::Bytes body;
};

// The smallest helper of that framing, recording what the channel asks of it.
// A body starting with 0xEE fails to decode.
class TestHelper final : public framework::INetworkChannelHelper,
                         public std::enable_shared_from_this<TestHelper> {
 public:
  int PacketHeaderLength() const override { return 4; }
  void Initialize(framework::NetworkChannel& channel) override;
  void Shutdown() override { shut_down = true; }
  void PrepareForConnecting() override;
  bool SendHeartBeat() override;
  bool Serialize(std::shared_ptr<framework::Packet> packet, framework::MemoryStream& destination) override;
  std::shared_ptr<framework::PacketHeaderBase> DeserializePacketHeader(framework::MemoryStream& source,
                                                                       std::any& customErrorData) override;
  std::shared_ptr<framework::Packet> DeserializePacket(std::shared_ptr<framework::PacketHeaderBase> header,
                                                       framework::MemoryStream& source,
                                                       std::any& customErrorData) override;

  // Main thread: what the dispatcher delivered, in order.
  std::vector<std::string> received;
  bool heartbeat_sends = true;
  int heartbeats = 0;
  bool prepared_with_socket = false;
  bool shut_down = false;

 private:
  framework::NetworkChannel* channel_ = nullptr;
};

std::shared_ptr<TestPacket> MakePacket(std::string_view body);
base::Bytes Frame(std::string_view body);

// Records the five channel events of Game.Event as lines, in delivery order:
// "connected", "closed", "miss 2", "error 3 111 message", "custom text".
class EventLog {
 public:
  explicit EventLog(framework::EventPool& events);
  ~EventLog();
  std::vector<std::string> lines;
  engine::Handle<framework::NetworkChannel> last_channel;
  // Test of the order against packets: every line and packet in one list.
  std::vector<std::string>* combined = nullptr;

 private:
  framework::EventPool& events_;
  std::vector<std::pair<int, framework::EventHandler>> handlers_;
};

// A TCP peer on 127.0.0.1 with an ephemeral port: accepts one connection and
// runs SCRIPT on it on its own thread. Going away shuts the connection down,
// which ends a script still blocked reading it.
class TcpPeer {
 public:
  using Script = std::function<void(boost::asio::ip::tcp::socket& socket)>;
  explicit TcpPeer(Script script);
  ~TcpPeer();
  int Port() const noexcept { return port_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  int port_ = 0;
  std::atomic<int> connection_{-1};
  std::thread thread_;
};

// Reads whole test frames from SOCKET until N arrived (or the peer closes).
std::vector<std::string> ReadFrames(boost::asio::ip::tcp::socket& socket, std::size_t n);

// Steps WORLD (16 ms a frame) until DONE holds or five seconds of real time
// pass; returns DONE().
bool StepUntil(engine::World& world, const std::function<bool()>& done);

// A port on 127.0.0.1 where nothing listens (bound, then released).
int ClosedPort();

}  // namespace framework_test
