/*
 * Runs the KCP channel over real UDP sockets on the loopback address, from connecting and echoing
 * to failures and shutdown. The fixture builds a framework root, and a recorder on the channel's
 * helper turns events and messages into lines that the tests compare as a whole. Nearly all of
 * this needs the world to be stepped, so a test first steps until the expected lines are there and
 * often runs some more frames to catch surplus ones. The other end is an echo server, a relay that
 * spoils the traffic, or a raw peer that sends frames of the test's choosing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "net/kcp_network_channel.hpp"
#include "net/network_channel_helper.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/kcp/kcp_engine.hpp"
#include "tests/net/bremecho_support.hpp"
#include "tests/net/channel_support.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/net/udp_relay_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using Brem::NetworkChannelHelper;
using Lines = std::vector<std::string>;
using boost::asio::ip::udp;

// A KCP peer on 127.0.0.1 driven by a thread of its own, for what bremecho
// never sends: it answers the first message of a client with MESSAGES, raw.
class RawKcpPeer {
 public:
  explicit RawKcpPeer(std::vector<base::Bytes> messages)
      : socket_(io_, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
        messages_(std::move(messages)) {
    // The thread starts in the constructor body and not in the initializer list, because Run uses
    // stop_ and mutex_, which are declared after thread_ and would not exist yet.
    thread_ = std::thread([this] { Run(); });
  }
  ~RawKcpPeer() {
    // Run looks at the flag once per pass and waits at most 5 ms in poll, so the join is short. It
    // must come before the members go away, since the thread uses the socket.
    stop_ = true;
    thread_.join();
  }
  int Port() const { return socket_.local_endpoint().port(); }
  std::uint32_t Conversation() const {
    // Written by the peer's thread and read by the test's, hence the lock. The value is 0 until
    // the first datagram arrives.
    std::lock_guard lock(mutex_);
    return conversation_;
  }

 private:
  static std::uint32_t NowMs() {
    // The cut to 32 bits wraps after about 49.7 days of milliseconds. A steady clock keeps changes
    // of the system time out of the KCP timers.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }

  void Run() {
    std::array<std::uint8_t, 65536> buffer{};
    std::unique_ptr<kcp::Engine> engine;
    udp::endpoint peer;
    bool answered = false;
    while (!stop_) {
      pollfd fd{socket_.native_handle(), POLLIN, 0};
      // The timeout keeps the loop turning without traffic, as the engine needs regular updates to
      // resend and the stop flag has to be seen.
      if (::poll(&fd, 1, 5) > 0) {
        udp::endpoint from;
        boost::system::error_code error;
        const std::size_t n = socket_.receive_from(boost::asio::buffer(buffer), from, 0, error);
        // A KCP segment header has 24 bytes, so anything shorter cannot be one and is dropped.
        if (!error && n >= 24) {
          if (!engine) {
            peer = from;
            // The conversation id is in the first four bytes, lowest byte first: 07 00 00 00 is 7.
            // The engine must be made with the client's id, or it would not accept the client's
            // segments. This is why it is created on the first datagram and not earlier.
            const std::uint32_t conv = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) |
                                       (static_cast<std::uint32_t>(buffer[3]) << 24);
            {
              std::lock_guard lock(mutex_);
              conversation_ = conv;
            }
            engine = std::make_unique<kcp::Engine>(conv, [this, &peer](std::span<const std::uint8_t> d) {
              // A failed send is ignored, because KCP sends again whatever is not acknowledged.
              boost::system::error_code ignored;
              socket_.send_to(boost::asio::buffer(d.data(), d.size()), peer, 0, ignored);
            });
            engine->NoDelay(1, 10, 2, 1);
          }
          engine->Input(std::span(buffer.data(), n));
        }
      }
      if (engine) {
        // A size of 0 or more means that a complete message is waiting. It is never taken out, so
        // this stays true, and the flag is what keeps the answer from being sent on each pass.
        if (!answered && engine->PeekSize() >= 0) {
          answered = true;
          for (const auto& message : messages_) {
            engine->Send(message);
          }
        }
        engine->Update(NowMs());
      }
    }
  }

  boost::asio::io_context io_;
  udp::socket socket_;
  std::vector<base::Bytes> messages_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::uint32_t conversation_ = 0;
};

// A frame as the channel expects it: big-endian length, ids, payload.
base::Bytes Frame(std::int32_t length_field, std::size_t body_bytes, std::int16_t id = 9) {
  // The length field is written as given and need not match the body, which lets a test send a
  // frame that lies about its size. For 20 the bytes are 00 00 00 14.
  base::Bytes frame = {static_cast<std::uint8_t>(length_field >> 24),
                       static_cast<std::uint8_t>(length_field >> 16),
                       static_cast<std::uint8_t>(length_field >> 8), static_cast<std::uint8_t>(length_field)};
  base::Bytes body(body_bytes, 'x');
  // With room for the ids, the first two are 0 and the third is the id, high byte first. Frame(6,
  // 6, 1) is therefore recorded as "0/0/1 " with an empty payload. A shorter body is filler
  // without ids.
  if (body_bytes >= 6) {
    body[0] = body[1] = body[2] = body[3] = 0;
    body[4] = static_cast<std::uint8_t>(id >> 8);
    body[5] = static_cast<std::uint8_t>(id);
  }
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

// A UDP port nobody listens on (bound, read and released).
int FreeUdpPort() {
  boost::asio::io_context io;
  // Port 0 lets the system choose a free port, and leaving the function closes the socket again.
  udp::socket socket(io, udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
  return socket.local_endpoint().port();
}

// The sockets this process holds open.
int OpenSockets() {
  int sockets = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // On Linux the link of a socket reads "socket:[number]". A descriptor may be gone by the time
    // its link is read; the error code overload then gives an empty path, which is not counted,
    // where the other form would throw.
    if (std::filesystem::read_symlink(entry.path(), error).string().starts_with("socket:")) {
      ++sockets;
    }
  }
  return sockets;
}

std::vector<std::string> InfoLines(const test_support::LogCapture& log) {
  std::vector<std::string> infos;
  for (const auto& record : log.Records()) {
    if (record.level == framework::LogLevel::Info) {
      infos.push_back(record.message);
    }
  }
  return infos;
}

class KcpChannelTest : public CryptDefaults {
 protected:
  void SetUp() override {
    // This override hides the base version, so the default keys have to be set by an explicit
    // call.
    CryptDefaults::SetUp();
    // The kind has to be registered before a test creates a channel. The cast in Kcp() also relies
    // on it.
    Brem::RegisterKcpChannelKind(Network());
  }

  engine::World& World() { return root_.World(); }
  framework::NetworkComponent& Network() { return *root_.Root().GetComponent<framework::NetworkComponent>(); }
  // The cast is unchecked, and channel_ is null until Create or Connect has run, so call this only
  // afterwards.
  Brem::KcpNetworkChannel& Kcp() { return static_cast<Brem::KcpNetworkChannel&>(*channel_); }

  void Create() { channel_ = Network().CreateNetworkChannel("game", 3, helper_); }
  void Connect(int port, std::any userData = {}) {
    // A later call uses the same channel, so connecting twice replaces the link instead of making
    // a second channel. Tests that look at the channel before it connects call Create themselves.
    if (!channel_) {
      Create();
    }
    channel_->Connect("127.0.0.1", port, std::move(userData));
  }

  bool StepUntil(const std::function<bool()>& done, int seconds = 10) {
    return brem_test::StepUntil(World(), done, 0.001f, seconds);
  }
  void Settle(int frames = 50) { brem_test::Settle(World(), frames, 0.002f); }

  test_support::FrameworkRoot root_;
  std::shared_ptr<NetworkChannelHelper> helper_ = std::make_shared<NetworkChannelHelper>();
  // The recorder is built from *helper_ and must be declared after it. Members go in reverse
  // order, so the channel reference is dropped first and the framework root last.
  ChannelRecorder recorder_{*helper_};
  std::shared_ptr<framework::NetworkChannel> channel_;
};

TEST_F(KcpChannelTest, TenThousandMessagesComeBackInOrderThroughALossyReorderingDuplicatingRelay) {
  BremEcho echo({"--kcp"});
  UdpRelay relay(echo.Port(), {.loss = 0.10, .duplicate = 0.05, .jitter_ms = 8, .seed = 15});
  Connect(relay.Port());
  // Without message lines, recorder_.lines holds events alone, and the check at the end can ask
  // for nothing but "connected". The ids are still collected.
  recorder_.keep_messages = false;
  constexpr int kMessages = 10000;
  for (int i = 0; i < kMessages; ++i) {
    // 10000 fits 16 bits, so each message has an id of its own and the ids show order, loss and
    // duplicates.
    helper_->SendMessage(static_cast<std::uint16_t>(i), 0, 5, FromText("message " + std::to_string(i)));
  }
  ASSERT_TRUE(StepUntil([&] { return recorder_.ids.size() >= kMessages; }, 60))
      << recorder_.ids.size() << " of " << kMessages;
  // The extra frames give a duplicate time to arrive, which the exact count then catches.
  Settle(10);
  ASSERT_EQ(recorder_.ids.size(), static_cast<std::size_t>(kMessages));
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_EQ(recorder_.ids[static_cast<std::size_t>(i)], static_cast<std::uint16_t>(i)) << "at " << i;
  }
  EXPECT_EQ(recorder_.lines, Lines{"connected"});
  // Shows that the relay really lost datagrams; without that, the test would say little about
  // resending.
  EXPECT_GT(relay.Dropped(), 0u);
}

TEST_F(KcpChannelTest, ConnectingRaisesConnectedAtOnceWithoutUserDataAndMessagesEcho) {
  BremEcho echo({"--kcp"});
  Connect(echo.Port(), std::int64_t{7});
  EXPECT_TRUE(channel_->Connected()) << "no handshake: connected inside Connect";
  helper_->SendMessage(1, 2, 3, FromText("over kcp"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "1/2/3 over kcp"}));
  EXPECT_EQ(channel_->GetServiceType(), framework::ServiceType::Kcp);
  EXPECT_EQ(channel_->HeartBeatInterval(), 0.0f);
}

TEST_F(KcpChannelTest, TheUserDataOfAConnectIsTheConversationId) {
  struct Case {
    const char* name;
    std::any data;
    std::uint32_t conversation;
  };
  const Case cases[] = {
      {"none", std::any(), 0},
      {"integer", std::any(std::int64_t{7}), 7},
      {"int", std::any(12), 12},
      {"whole float", std::any(7.0), 7},
      {"largest", std::any(std::int64_t{4294967295}), 4294967295u},
      {"largest float", std::any(4294967295.0), 4294967295u},
  };
  for (const Case& c : cases) {
    RawKcpPeer peer({Frame(6, 6)});
    Connect(peer.Port(), c.data);
    EXPECT_EQ(Kcp().Conversation(), c.conversation) << c.name;
    helper_->SendMessage(1, 2, 3, std::nullopt);
    // The peer reports 0 until it has heard something, so for an expected id of 0 there is nothing
    // to wait for. That case relies on the frames run next.
    ASSERT_TRUE(StepUntil([&] { return peer.Conversation() != 0 || c.conversation == 0; })) << c.name;
    Settle(5);
    EXPECT_EQ(peer.Conversation(), c.conversation) << c.name << ": the id on the wire";
    channel_->Close();
  }
}

TEST_F(KcpChannelTest, UserDataThatIsNoConversationIdIsAClearError) {
  // 4294967296 is 2^32, the first value that no longer fits 32 bits. Text and booleans are refused
  // by type, even where they could be read as a number.
  const std::pair<const char*, std::any> cases[] = {
      {"negative", std::any(std::int64_t{-1})},
      {"too large", std::any(std::int64_t{4294967296})},
      {"fraction", std::any(1.5)},
      {"negative float", std::any(-2.0)},
      {"text", std::any(std::string("7"))},
      {"boolean", std::any(true)},
      {"not a number", std::any(std::nan(""))},
  };
  Create();
  for (const auto& [name, data] : cases) {
    try {
      channel_->Connect("127.0.0.1", 9, data);
      ADD_FAILURE() << name << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_THAT(error.what(), testing::HasSubstr("kcp conversation id")) << name;
    }
    // The check must come before the channel changes state, so a refused id leaves it unconnected.
    EXPECT_FALSE(channel_->Connected()) << name;
  }
}

TEST_F(KcpChannelTest, AFirstLinkUsesConversation121106AndEachLinkLogsCreateKcp) {
  test_support::LogCapture log;
  Create();
  // The channel has a link, and so a conversation id, before any connect.
  EXPECT_EQ(Kcp().Conversation(), 121106u);
  BremEcho echo({"--kcp"});
  Connect(echo.Port());
  channel_->Close();
  // Created with the channel, replaced by the connect's close, and by Close.
  EXPECT_EQ(InfoLines(log), (Lines{"create kcp", "create kcp", "create kcp"}));
}

TEST_F(KcpChannelTest, ShutdownDestroysTheLinkAndCreatesNoOther) {
  BremEcho echo({"--kcp"});
  // Counted once the echo server is up, so that whatever its handle holds open is in both counts.
  const int sockets_before = OpenSockets();
  test_support::LogCapture log;
  Connect(echo.Port());
  helper_->SendMessage(1, 2, 3, FromText("before shutdown"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  channel_->Shutdown();
  EXPECT_EQ(InfoLines(log), (Lines{"create kcp", "create kcp"}))
      << "the channel's and the connect's, no more";
  EXPECT_EQ(Kcp().LocalPort(), 0);
  EXPECT_FALSE(Kcp().LinkRunning());
  // The link's socket closes on the I/O worker.
  EXPECT_TRUE(StepUntil([&] { return OpenSockets() == sockets_before; }, 2))
      << OpenSockets() << " sockets open, " << sockets_before << " before";
}

TEST_F(KcpChannelTest, BadMessagesRaiseTheReceiveChecksAndLoseNothingElse) {
  // Two good frames enclose three bad ones: one too short for the length field, one that claims 20
  // bytes and has 18, and one with a negative length. KCP keeps message boundaries, so a bad
  // length cannot shift the start of the next frame.
  RawKcpPeer peer({Frame(6, 6, 1), base::Bytes{0, 0, 6}, Frame(20, 18), Frame(-1, 2), Frame(6, 6, 2)});
  Connect(peer.Port());
  helper_->SendMessage(1, 2, 3, std::nullopt);
  // Six lines: the connect and one outcome for each of the five frames.
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 6; }));
  Settle(10);
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "0/0/1 ", "custom kcp receive byte < 4",
                                    "custom kcp receive want size:20 not equal actual size 18",
                                    "custom kcp receive want size:-1 not equal actual size 2", "0/0/2 "}));
  EXPECT_TRUE(channel_->Connected());
}

TEST_F(KcpChannelTest, ConnectingToAnotherPortReplacesTheLink) {
  BremEcho first({"--kcp"});
  BremEcho second({"--kcp"});
  Connect(first.Port());
  helper_->SendMessage(1, 2, 3, FromText("first"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  // Read before the second connect, which gives the channel another socket.
  const unsigned short first_local = Kcp().LocalPort();
  Connect(second.Port());
  EXPECT_NE(Kcp().LocalPort(), first_local) << "a new socket";
  helper_->SendMessage(1, 2, 4, FromText("second"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 4; }));
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "1/2/3 first", "connected", "1/2/4 second"}));
}

TEST_F(KcpChannelTest, AnIpv6ServerIsReachedAsWellAsAnIpv4One) {
  for (const char* address : {"::1", "127.0.0.1"}) {
    BremEcho echo({"--kcp", "--bind", address});
    // The channel is reused for the second address, so the lines of the first round have to go for
    // the comparison to fit.
    recorder_.lines.clear();
    if (!channel_) {
      Create();
    }
    channel_->Connect(address, echo.Port());
    helper_->SendMessage(1, 2, 3, FromText(address));
    ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; })) << address;
    EXPECT_EQ(recorder_.lines, (Lines{"connected", std::string("1/2/3 ") + address}));
  }
}

TEST_F(KcpChannelTest, ASendBeforeAnyConnectIsRefusedByTheGeneralGuardFirst) {
  Create();
  helper_->SendMessage(1, 2, 3, FromText("early"));
  Settle(5);
  // The link exists from the creation of the channel on, but the check for a connected channel
  // comes first and decides the message.
  EXPECT_EQ(recorder_.lines, (Lines{"error 4 0 You must connect first."}));
}

TEST_F(KcpChannelTest, APortUnreachableStopsTheLinkWhichStaysConnectedAndRefusesSends) {
  // With nobody listening, the system reports the port as unreachable, and the socket gets that as
  // an error after the first datagram. Connect itself cannot notice, since KCP has no handshake.
  Connect(FreeUdpPort());
  helper_->SendMessage(1, 2, 3, FromText("into the void"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  ASSERT_EQ(recorder_.lines.size(), 2u);
  EXPECT_EQ(recorder_.lines[0], "connected");
  EXPECT_THAT(recorder_.lines[1], testing::StartsWith("error 4 111 "));  // ECONNREFUSED, reported once
  // The error line may be recorded before the link has stopped, so the test waits for the stop
  // before it sends again.
  ASSERT_TRUE(StepUntil([&] { return !Kcp().LinkRunning(); }));
  EXPECT_TRUE(channel_->Connected()) << "until the scripts close it";
  recorder_.lines.clear();
  helper_->SendMessage(1, 2, 3, FromText("again"));
  Settle(10);
  // The channel still counts as connected, so the send passes the general guard and is refused by
  // the stopped link. After Close, the general guard answers instead.
  EXPECT_EQ(recorder_.lines, (Lines{"error 4 0 kcp is not active."}));

  recorder_.lines.clear();
  channel_->Close();
  Settle(5);
  EXPECT_FALSE(channel_->Connected());
  EXPECT_TRUE(recorder_.lines.empty()) << "closing raises no closed event";
  helper_->SendMessage(1, 2, 3, FromText("closed"));
  Settle(2);
  EXPECT_EQ(recorder_.lines, (Lines{"error 4 0 You must connect first."}));
}

TEST_F(KcpChannelTest, APacketTheHelperCannotSerializeIsSerializeErrorSixAndSendsNothing) {
  // A packet type of the test's own, which the helper does not know how to serialize.
  class OtherPacket final : public framework::Packet {
   public:
    int Id() const override { return 1; }
    void Clear() override {}
  };
  BremEcho echo({"--kcp"});
  Connect(echo.Port());
  channel_->Send(framework::ReferencePool::Acquire<OtherPacket>());
  helper_->SendMessage(1, 2, 3, FromText("after"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 3; }));
  Settle(10);
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "error 6 0 Serialized packet failure.", "1/2/3 after"}));
  // The failed packet must not be counted as sent, which leaves the one that was echoed.
  EXPECT_EQ(channel_->SentPacketCount(), 1);
}

TEST_F(KcpChannelTest, AMessageAtTheLimitIsEchoedAndOneByteMoreIsRefused) {
  BremEcho echo({"--kcp"});
  Connect(echo.Port());
  // The frame: 4 length bytes, 6 id bytes, the payload; 127 x 1376 in all.
  constexpr std::size_t kLimit = 174752;
  // The longer message goes first: 10 + 174743 = 174753 bytes is one over the limit. The second,
  // with 174742 bytes of payload, fits exactly, and its echo shows that the refusal did not
  // disturb the link.
  helper_->SendMessage(1, 2, 3, base::Bytes(kLimit - 10 + 1, 'y'));
  helper_->SendMessage(1, 2, 4, base::Bytes(kLimit - 10, 'z'));
  // Keeps the large payload out of the lines, which then hold the connect and the refusal; the
  // echo is seen through its id.
  recorder_.keep_messages = false;
  ASSERT_TRUE(StepUntil([&] { return !recorder_.ids.empty(); }));
  Settle(10);
  EXPECT_EQ(recorder_.ids.size(), 1u);
  EXPECT_EQ(recorder_.lines,
            (Lines{"connected", "error 4 0 kcp message of 174753 bytes is longer than the limit of 174752"}));
}

TEST_F(KcpChannelTest, ShutdownWithALinkAtWorkEndsCleanly) {
  BremEcho echo({"--kcp"});
  Connect(echo.Port());
  for (int i = 0; i < 100; ++i) {
    helper_->SendMessage(1, 2, 3, FromText("in flight"));
  }
  // Two frames are too few to count on the echoes being back, so the channel is meant to be
  // destroyed with traffic under way.
  Settle(2);
  ASSERT_TRUE(Network().DestroyNetworkChannel("game"));
  // Drops the test's own reference, so the frames that follow run without it holding the channel.
  // Nothing is compared afterwards: the test passes if no step crashes or hangs.
  channel_.reset();
  Settle(5);
}

}  // namespace
}  // namespace brem_test
