/*
 * Drives WssNetworkChannel over real loopback connections, plain (type 4) and TLS (type 5),
 * against a Python peer or bremecho. A test sends packets through the helper, steps the World
 * until ChannelRecorder holds the expected lines, and compares those lines, so events and packets
 * show up in one ordered list. The message type id of a packet tells the Python peer how to
 * answer. The TLS options have to be set before the channel is created, and the loops destroy the
 * channel named "game" before they make the next one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <system_error>
#include <thread>

#include "net/network_channel_helper.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/network_component.hpp"
#include "tests/net/bremecho_support.hpp"
#include "tests/net/channel_support.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/net/websocket_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using Brem::NetworkChannelHelper;
using Brem::WssNetworkChannel;
using Brem::WssTlsOptions;
using Lines = std::vector<std::string>;

// What the peer does with a packet, by its message type id (ws_peer.py).
constexpr std::int16_t kSendRaw = 1;
constexpr std::int16_t kSendText = 2;
constexpr std::int16_t kEchoThenClose = 3;
// The answer counts WebSocket messages, the request included: two packets joined in one message,
// then this request, give 2.
constexpr std::int16_t kCountMessages = 4;
// The answer is the name received through SNI, or "none" when the client sent none.
constexpr std::int16_t kServerName = 5;
constexpr std::int16_t kEcho = 7;

// Resolves every name to 127.0.0.1, so that no lookup leaves the machine.
class LoopbackResolver final : public framework::HostResolver {
 public:
  // Calls done before returning, so a lookup never waits; asked keeps the names for the test to
  // compare.
  void Resolve(const std::string& host, Done done) override {
    asked.push_back(host);
    done({}, {boost::asio::ip::make_address("127.0.0.1")});
  }
  std::vector<std::string> asked;
};

// Fixture that registers the two channel kinds and owns the framework, the helper and the
// recorder. Member initialisers run before the constructor body, so Network() and resolver_ are
// ready there.
class WebSocketTest : public CryptDefaults {
 protected:
  WebSocketTest() {
    Network().SetHostResolver(resolver_);
    for (const int type : {4, 5}) {
      Network().RegisterChannelKind(
          type, [this, type](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                             framework::NetworkChannelContext context) {
            // tls_options_ is read when a channel is created, not when the kind is registered, so
            // a test can still change it in its body before Create.
            return std::make_shared<WssNetworkChannel>(std::move(name), std::move(helper), std::move(context),
                                                       type == 5, tls_options_);
          });
    }
  }

  engine::World& World() { return root_.World(); }
  framework::NetworkComponent& Network() { return *root_.Root().GetComponent<framework::NetworkComponent>(); }

  std::shared_ptr<WssNetworkChannel> Create(int type) {
    return std::static_pointer_cast<WssNetworkChannel>(Network().CreateNetworkChannel("game", type, helper_));
  }
  std::shared_ptr<WssNetworkChannel> ConnectTo(int port, int type = 4) {
    auto channel = Create(type);
    channel->Connect("127.0.0.1", port, std::string("user data"));
    // EXPECT is used because the ASSERT macros return void and this function returns the channel.
    EXPECT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
    EXPECT_THAT(recorder_.lines, testing::ElementsAre("connected with data"));
    recorder_.lines.clear();
    return channel;
  }
  // The ids come back in the recorded line as cli/2/id: a call with kEcho and the default cli
  // gives "1/2/7" and the payload.
  void Send(std::int16_t id, const std::string& payload, std::uint16_t cli = 1) {
    helper_->SendMessage(cli, 2, id, FromText(payload));
  }

  bool StepUntil(const std::function<bool()>& done) { return brem_test::StepUntil(World(), done, 0.016f); }
  // Gives unwanted extra lines time to show up before a test compares the whole list.
  void Settle() { brem_test::Settle(World(), 30, 0.016f); }

  WssTlsOptions tls_options_;
  std::shared_ptr<LoopbackResolver> resolver_ = std::make_shared<LoopbackResolver>();
  test_support::FrameworkRoot root_;
  std::shared_ptr<NetworkChannelHelper> helper_ = std::make_shared<NetworkChannelHelper>();
  ChannelRecorder recorder_{*helper_};
};

// Builds the message from numbers because a string made from a plain literal would end at its
// first zero byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) {
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

TEST_F(WebSocketTest, ReceivedMessagesAreCheckedAndDecodedOnePacketEach) {
  struct Case {
    std::string message;
    std::string line;
  };
  // The first four bytes hold the size of the rest, high byte first: three 16-bit ids and "ping"
  // make 6 + 4 = 10. The second case claims 11, the third is too short to hold a size, and the
  // fourth has a correct size but only one of the three ids.
  const Case cases[] = {
      {Bytes({0, 0, 0, 10, 0, 5, 0, 6, 0, 9}) + "ping", "5/6/9 ping"},
      {Bytes({0, 0, 0, 11, 0, 5, 0, 6, 0, 9}) + "ping",
       "custom ws receive want size:11 not equal actual size 10"},
      {Bytes({0, 0, 0}), "custom ws receive byte < 4"},
      {Bytes({0, 0, 0, 2, 0, 1}), "custom DeserializePacket error"},
  };
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  // Each message must give one line and leave the channel open, so all cases share one connection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    recorder_.lines.clear();
    Send(kSendRaw, c.message);
    ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
    Settle();
    EXPECT_THAT(recorder_.lines, testing::ElementsAre(c.line));
    EXPECT_TRUE(channel->Connected());
  }
}

TEST_F(WebSocketTest, ATextMessageIsASendErrorWithSocketErrorMinusOneAndTheChannelStays) {
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  Send(kSendText, "hello");
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("error 4 -1 receive text message"));
  recorder_.lines.clear();
  Send(kEcho, "still here");
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("1/2/7 still here"));
}

TEST_F(WebSocketTest, AnEmptyBinaryMessageClosesTheChannel) {
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  // The empty payload makes the peer send a message of no bytes, which ends the channel without an
  // error line.
  Send(kSendRaw, "");
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  Settle();
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("closed"));
  EXPECT_FALSE(channel->Connected());
  EXPECT_FALSE(channel->Active());
}

TEST_F(WebSocketTest, PacketsSentInOneFrameLeaveAsOneMessageCountedAsOnePacket) {
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  // No World step runs between the two sends, so both packets wait and leave together.
  Send(kEcho, "first", 1);
  Send(kEcho, "second", 2);
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  EXPECT_EQ(channel->SentPacketCount(), 1);
  Send(kCountMessages, "", 3);
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 3; }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("1/2/7 first", "2/2/7 second", "3/2/4 2"));
  EXPECT_EQ(channel->ReceivedPacketCount(), 3);
}

TEST_F(WebSocketTest, AServerCloseRaisesClosedOnceAfterThePacketsBeforeIt) {
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  Send(kEchoThenClose, "kicked: maintenance");
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  Settle();
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("1/2/3 kicked: maintenance", "closed"));
  EXPECT_FALSE(channel->Connected());
  channel->Close();  // already ended: nothing more
  Settle();
  EXPECT_EQ(recorder_.lines.size(), 2u);
}

TEST_F(WebSocketTest, ACloseByTheScriptsRaisesClosedAndLateCompletionsAreIgnored) {
  PythonWsPeer peer;
  auto channel = ConnectTo(peer.Port());
  Send(kEcho, "in flight");
  World().Step(0.016f);  // the message leaves; its echo comes after the close
  // Closing here leaves the echo with nowhere to go: neither "1/2/7 in flight" nor a second
  // "closed" may follow.
  channel->Close();
  Settle();
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("closed"));
  EXPECT_FALSE(channel->Connected());
}

TEST_F(WebSocketTest, AReconnectIgnoresTheReplacedSocket) {
  PythonWsPeer peer;
  auto channel = Create(4);
  channel->Connect("127.0.0.1", peer.Port(), std::string("first"));
  // The second call replaces the first attempt before any step has run. One "connected" line and,
  // below, one echo show that the first socket reports nothing.
  channel->Connect("127.0.0.1", peer.Port(), std::string("second"));
  ASSERT_TRUE(StepUntil([&] { return channel->Connected() && !recorder_.lines.empty(); }));
  Settle();
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("connected with data"));
  recorder_.lines.clear();
  Send(kEcho, "one answer");
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  Settle();
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("1/2/7 one answer"));
}

TEST_F(WebSocketTest, ConnectByDomainResolvesAndConnectsWithoutUserData) {
  PythonWsPeer peer;
  test_support::LogCapture log;
  auto channel = Create(4);
  channel->ConnectByDomain("localhost", peer.Port());
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("connected"));
  EXPECT_EQ(channel->Address(), "ws://localhost:" + std::to_string(peer.Port()));
  EXPECT_THAT(resolver_->asked, testing::ElementsAre("localhost"));
  EXPECT_TRUE(
      log.Contains(framework::LogLevel::Warning, "websocket ws:localhost:" + std::to_string(peer.Port())));
  recorder_.lines.clear();
  Send(kEcho, "by name");
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("1/2/7 by name"));
}

TEST_F(WebSocketTest, AConnectionRefusedIsTheClientsErrorEvent) {
  int port = 0;
  {
    PythonWsPeer peer;  // a port that was just free and is closed now
    port = peer.Port();
  }
  auto channel = Create(4);
  channel->Connect("127.0.0.1", port);
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_TRUE(recorder_.HasPrefix("error 4 -1 ")) << recorder_.lines[0];
  EXPECT_FALSE(channel->Connected());
}

// Lowers the process's descriptor limit to the lowest free descriptor, so the
// next socket cannot be made; restores it when it ends.
class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // dup returns the lowest free number. With 0 to 11 open it gives 12, and a limit of 12 allows
    // numbers up to 11, so the next socket fails while open descriptors keep working.
    const int lowest_free = ::dup(0);
    ::close(lowest_free);
    rlimit lowered = saved_;
    // Only the soft limit goes down; an unprivileged process could not raise a lowered hard limit
    // again.
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoFreeDescriptor() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFreeDescriptor(const NoFreeDescriptor&) = delete;
  NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(WebSocketTest, ASocketThatCannotBeMadeIsAnImmediateConnectErrorWithItsNumber) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' own checks open descriptors (a pipe to probe memory), so
  // with none left they report faults that are not there.
  GTEST_SKIP() << "needs a process whose runtime opens no descriptors of its own";
#endif
  auto channel = Create(4);
  {
    // The I/O service makes its own descriptors with its first socket and
    // timer; those must not be what fails.
    auto& io = framework::IoService::Instance().Context();
    boost::asio::ip::tcp::socket socket(io);
    boost::asio::steady_timer timer(io);
  }
  {
    // The limit covers just the Connect call, so the steps that follow can open descriptors again.
    // The channel itself is created before the limit applies.
    NoFreeDescriptor limit;
    channel->Connect("127.0.0.1", 9);
  }
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  EXPECT_THAT(recorder_.lines, testing::ElementsAre("error 3 " + std::to_string(EMFILE) + " " +
                                                    std::generic_category().message(EMFILE)));
  EXPECT_FALSE(channel->Connected());
}

// Adds a certificate valid for both localhost and 127.0.0.1. folder_ is declared first because the
// certificate is made with its path.
class SecureWebSocketTest : public WebSocketTest {
 protected:
  test_support::TempFolder folder_;
  TestCertificate good_ = MakeTestCertificate(folder_.Path(), "good", "DNS:localhost,IP:127.0.0.1");
};

TEST_F(SecureWebSocketTest, ACertificateTrustedThroughTheCaFileCarriesTheGamePackets) {
  PythonWsPeer peer(good_.cert, good_.key);
  tls_options_.ca_file = good_.cert;
  struct Case {
    bool by_domain;
    std::string host;
    std::string server_name;  // sent in SNI: none for an address
  };
  for (const Case& c : {Case{false, "127.0.0.1", "none"}, Case{true, "localhost", "localhost"}}) {
    SCOPED_TRACE(c.host);
    auto channel = Create(5);
    EXPECT_EQ(channel->GetServiceType(), framework::ServiceType::WebSocketSecure);
    if (c.by_domain) {
      channel->ConnectByDomain(c.host, peer.Port());
    } else {
      channel->Connect(c.host, peer.Port(), std::string("data"));
    }
    ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
    // A prefix match, since Connect here passes user data and gives "connected with data" while
    // ConnectByDomain gives "connected".
    EXPECT_TRUE(recorder_.lines[0].rfind("connected", 0) == 0) << recorder_.lines[0];
    Send(kEcho, "secret");
    // Lines add up within one pass, so each wait asks for a higher total: 1 on connecting, 2, 3,
    // then 5 with the last echo and "closed".
    ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
    EXPECT_EQ(recorder_.lines[1], "1/2/7 secret");
    Send(kServerName, "");
    ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 3; }));
    EXPECT_EQ(recorder_.lines[2], "1/2/5 " + c.server_name);
    Send(kEchoThenClose, "bye");
    ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 5; }));
    EXPECT_THAT(recorder_.lines,
                testing::ElementsAre(testing::_, testing::_, testing::_, "1/2/3 bye", "closed"));
    EXPECT_FALSE(channel->Connected());
    recorder_.lines.clear();
    Network().DestroyNetworkChannel("game");
  }
}

TEST_F(SecureWebSocketTest, ACertificateTheClientMustRefuseIsAnErrorAndNoConnection) {
  const TestCertificate other = MakeTestCertificate(folder_.Path(), "other", "DNS:other.test,IP:10.9.9.9");
  struct Case {
    std::string what;
    TestCertificate served;
    std::filesystem::path ca_file;
    bool by_domain;
  };
  const Case cases[] = {
      {"not trusted", good_, {}, false},
      {"another address", other, other.cert, false},
      {"another host name", other, other.cert, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PythonWsPeer peer(c.served.cert, c.served.key);
    tls_options_.ca_file = c.ca_file;
    auto channel = Create(5);
    if (c.by_domain) {
      channel->ConnectByDomain("localhost", peer.Port());
    } else {
      channel->Connect("127.0.0.1", peer.Port());
    }
    ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
    Settle();
    // The refusal must be reported once, with no "connected" line before it.
    ASSERT_EQ(recorder_.lines.size(), 1u) << recorder_.lines[0];
    EXPECT_THAT(recorder_.lines[0], testing::StartsWith("error 4 -1 certificate verify failed"));
    EXPECT_FALSE(channel->Connected());
    recorder_.lines.clear();
    Network().DestroyNetworkChannel("game");
  }
}

TEST_F(SecureWebSocketTest, VerificationTurnedOffConnectsAndWarnsOnEachConnect) {
  PythonWsPeer peer(good_.cert, good_.key);
  tls_options_.verify = false;
  test_support::LogCapture log;
  auto channel = Create(5);
  for (int connect = 0; connect < 2; ++connect) {
    // Cleared each time, or the line from the first connect could satisfy the second wait.
    recorder_.lines.clear();
    channel->Connect("127.0.0.1", peer.Port());
    ASSERT_TRUE(StepUntil([&] { return channel->Connected() && recorder_.Has("connected"); }));
  }
  int warnings = 0;
  for (const auto& record : log.Records()) {
    warnings += record.message.find("not verified") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(warnings, 2);
}

TEST_F(SecureWebSocketTest, BremechoAnswersEveryPacketOfAMessageInOrderPlainAndSecure) {
  tls_options_.ca_file = good_.cert;
  struct Case {
    int type;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {4, {"--websocket"}},
      {5, {"--websocket", "--tls-cert", good_.cert.string(), "--tls-key", good_.key.string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BremEcho echo(c.arguments);
    auto channel = ConnectTo(echo.Port(), c.type);
    constexpr int kMessages = 2000;
    std::vector<std::string> expected;
    for (int i = 0; i < kMessages; ++i) {
      // The number goes out as cli and in the payload, so a lost, doubled or reordered answer
      // shows up in the comparison; 1999 fits 16 bits.
      Send(kEcho, "m" + std::to_string(i), static_cast<std::uint16_t>(i));
      expected.push_back(std::to_string(i) + "/2/7 m" + std::to_string(i));
      // Steps at 0, 50, 100 and so on, 40 times in all, so up to 50 packets gather between steps
      // and can share a message.
      if (i % 50 == 0) {
        World().Step(0.016f);
      }
    }
    ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= kMessages; })) << recorder_.lines.size();
    EXPECT_EQ(recorder_.lines, expected);
    EXPECT_LT(channel->SentPacketCount(), kMessages);  // several packets went in one message
    EXPECT_EQ(channel->ReceivedPacketCount(), kMessages);
    recorder_.lines.clear();
    Network().DestroyNetworkChannel("game");
  }
}

}  // namespace
}  // namespace brem_test
