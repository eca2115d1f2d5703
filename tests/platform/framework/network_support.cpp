/*
 * Supplies the pieces network tests run a channel against: a helper that encodes and decodes
 * packets, a recorder of channel events, and a loopback peer. A body travels behind its length:
 * Frame and Serialize build that layout, while ReadFrames and the two deserialize methods take it
 * apart. A decoded packet ends in TestHandler, which appends its body to the helper's list.
 * TcpPeer runs its script on a thread of its own while StepUntil advances the world on the
 * caller's.
 */
#include "tests/platform/framework/network_support.hpp"

#include <sys/socket.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "platform/framework/reference_pool.hpp"

namespace framework_test {

namespace {

using boost::asio::ip::tcp;

class TestHeader final : public framework::PacketHeaderBase {
 public:
  int PacketLength() const override { return length; }
  void Clear() override { length = 0; }
  int length = 0;
};

// A handler recording bodies into its helper.
class TestHandler final : public framework::IPacketHandler {
 public:
  explicit TestHandler(std::weak_ptr<TestHelper> helper) : helper_(std::move(helper)) {}
  int Id() const override { return TestPacket::EventId(); }
  void Handle(const std::any&, const std::shared_ptr<framework::Packet>& packet) override {
    // The static cast relies on this handler being registered under TestPacket's id, so it must be
    // given no other packet type.
    const auto& body = std::static_pointer_cast<TestPacket>(packet)->body;
    // The handler does not keep the helper alive; a packet handled after the helper is gone is
    // dropped.
    if (auto helper = helper_.lock()) {
      helper->received.emplace_back(body.begin(), body.end());
    }
  }

 private:
  std::weak_ptr<TestHelper> helper_;
};

}  // namespace

// Must run before PrepareForConnecting, which uses channel_ unchecked. The helper must already be
// owned by a shared_ptr, or weak_from_this yields an empty pointer and no body is ever recorded.
void TestHelper::Initialize(framework::NetworkChannel& channel) {
  channel_ = &channel;
  channel.RegisterHandler(std::make_shared<TestHandler>(weak_from_this()));
}

void TestHelper::PrepareForConnecting() {
  prepared_with_socket = channel_->SetSocketBufferSizes(65536, 65536);
}

bool TestHelper::SendHeartBeat() {
  // Counts every request, including those where heartbeat_sends is false and the method reports
  // that nothing was sent.
  ++heartbeats;
  return heartbeat_sends;
}

bool TestHelper::Serialize(std::shared_ptr<framework::Packet> packet, framework::MemoryStream& destination) {
  const auto test = std::dynamic_pointer_cast<TestPacket>(packet);
  // A null packet or one of another type fails here, before anything is written to the
  // destination.
  if (!test) {
    return false;
  }
  const base::Bytes frame = Frame(std::string(test->body.begin(), test->body.end()));
  destination.Write(frame);
  // Frame has copied the body by now, so the packet can go back to the pool.
  framework::ReferencePool::Release(test);
  return true;
}

std::shared_ptr<framework::PacketHeaderBase> TestHelper::DeserializePacketHeader(framework::MemoryStream& source,
                                                                                 std::any&) {
  std::uint8_t b[4];
  source.Read(b);
  auto header = framework::ReferencePool::Acquire<TestHeader>();
  // Widening each byte first keeps the shift by 24 out of signed arithmetic. Bytes 00 00 01 02
  // give 256 + 2 = 258.
  header->length = static_cast<int>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                    (std::uint32_t{b[2]} << 8) | b[3]);
  return header;
}

std::shared_ptr<framework::Packet> TestHelper::DeserializePacket(std::shared_ptr<framework::PacketHeaderBase> header,
                                                                 framework::MemoryStream& source,
                                                                 std::any& customErrorData) {
  // The length is not needed here, as the body is whatever remains in the source. Releasing the
  // header first returns it to the pool on the failure path too.
  if (header) {
    framework::ReferencePool::Release(std::move(header));
  }
  const base::ByteSpan rest = source.Remaining();
  // An empty body is valid, so emptiness is tested before the first byte is read.
  if (!rest.empty() && rest[0] == 0xEE) {
    customErrorData = std::string("bad body");
    return nullptr;
  }
  auto packet = framework::ReferencePool::Acquire<TestPacket>();
  packet->body.assign(rest.begin(), rest.end());
  return packet;
}

std::shared_ptr<TestPacket> MakePacket(std::string_view body) {
  auto packet = framework::ReferencePool::Acquire<TestPacket>();
  packet->body.assign(body.begin(), body.end());
  return packet;
}

// Body "abc" becomes 00 00 00 03 61 62 63; an empty body gives four zero bytes.
base::Bytes Frame(std::string_view body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  base::Bytes frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

EventLog::EventLog(framework::EventPool& events) : events_(events) {
  using namespace framework;
  // Subscribes one formatter to an event id and keeps the pair, since the destructor needs the
  // same handler to unsubscribe. Each id passed in must belong to an event type derived from
  // NetworkEventArgs, because the handler casts without checking.
  auto add = [this](int id, std::function<std::string(const GameEventArgs&)> text) {
    auto handler = EventHandler::Make([this, text](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
      last_channel = static_cast<const NetworkEventArgs&>(*e).NetworkChannel;
      lines.push_back(text(*e));
      if (combined != nullptr) {
        combined->push_back(lines.back());
      }
    });
    events_.Subscribe(id, handler);
    handlers_.emplace_back(id, handler);
  };
  add(NetworkConnectedEventArgs::EventId(), [](const GameEventArgs& e) {
    const auto& data = static_cast<const NetworkConnectedEventArgs&>(e).UserData;
    // The pointer form of any_cast gives null when the data is not a string, so the line is then
    // just "connected".
    const auto* text = std::any_cast<std::string>(&data);
    return std::string("connected") + (text != nullptr ? " " + *text : "");
  });
  add(NetworkClosedEventArgs::EventId(), [](const GameEventArgs&) { return std::string("closed"); });
  add(NetworkMissHeartBeatEventArgs::EventId(), [](const GameEventArgs& e) {
    return "miss " + std::to_string(static_cast<const NetworkMissHeartBeatEventArgs&>(e).MissCount);
  });
  add(NetworkErrorEventArgs::EventId(), [](const GameEventArgs& e) {
    const auto& error = static_cast<const NetworkErrorEventArgs&>(e);
    return "error " + std::to_string(static_cast<int>(error.ErrorCode)) + " " + std::to_string(error.SocketErrorCode) +
           " " + error.ErrorMessage;
  });
  add(NetworkCustomErrorEventArgs::EventId(), [](const GameEventArgs& e) {
    const auto& data = static_cast<const NetworkCustomErrorEventArgs&>(e).CustomErrorData;
    const auto* text = std::any_cast<std::string>(&data);
    return "custom " + (text != nullptr ? *text : std::string("?"));
  });
}

// The handlers capture this, so they must leave the pool before the log goes; the pool therefore
// has to outlive the log.
EventLog::~EventLog() {
  for (const auto& [id, handler] : handlers_) {
    events_.Unsubscribe(id, handler);
  }
}

// Port 0 lets the system choose a free port. The acceptor is already listening and port_ is set
// before the thread starts, so a client may connect as soon as the constructor returns.
TcpPeer::TcpPeer(Script script) : acceptor_(io_, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
  port_ = acceptor_.local_endpoint().port();
  thread_ = std::thread([this, script = std::move(script)] {
    boost::system::error_code error;
    tcp::socket socket(io_);
    acceptor_.accept(socket, error);
    if (!error) {
      // Published through an atomic because the destructor reads it from another thread.
      connection_ = socket.native_handle();
      try {
        script(socket);
      } catch (const std::exception&) {
        // The client went away first; the test judges by what it received.
      }
    }
  });
}

TcpPeer::~TcpPeer() {
  // Closing alone does not wake a blocked accept; shutting it down does.
  ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  if (const int connection = connection_.load(); connection >= 0) {
    ::shutdown(connection, SHUT_RDWR);
  }
  // The thread uses the members, so it must end before they are destroyed; a script blocked on
  // anything other than its socket would hold the destructor here.
  thread_.join();
}

std::vector<std::string> ReadFrames(tcp::socket& socket, std::size_t n) {
  std::vector<std::string> frames;
  while (frames.size() < n) {
    std::uint8_t b[4];
    boost::system::error_code error;
    // Returns only once all four bytes are in or an error occurs. A frame cut short is discarded,
    // so the result can hold fewer than n entries.
    boost::asio::read(socket, boost::asio::buffer(b), error);
    if (error) {
      break;
    }
    std::string body((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3],
                     '\0');
    boost::asio::read(socket, boost::asio::buffer(body), error);
    if (error) {
      break;
    }
    frames.push_back(std::move(body));
  }
  return frames;
}

bool StepUntil(engine::World& world, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The condition is tested before the deadline, so one met by the last step still counts, and one
  // that already holds steps nothing.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    world.Step(0.016f);
    // Gives peer threads time to run. Each pass adds 16 ms of world time for at least 1 ms of real
    // time, so the world can run ahead of the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int ClosedPort() {
  boost::asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  // The number is read before the acceptor's destructor closes the port.
  return acceptor.local_endpoint().port();
}

}  // namespace framework_test
