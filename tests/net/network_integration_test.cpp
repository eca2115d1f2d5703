/*
 * Runs network channels against the bremecho server program over real sockets, from C++ and from
 * Lua scripts. EchoTest joins a framework root, a channel helper and a recorder that turns
 * callbacks into lines. Data arrives in real time, but events reach the callbacks as the test
 * steps the world, so tests step until a condition holds and then compare the recorded lines.
 * Server options select the behaviour under test, such as held answers, a cut packet or a bad
 * length. The server's command line is tested separately.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "net/crypt.hpp"
#include "net/lua_exports.hpp"
#include "net/network_channel_helper.hpp"
#include "platform/framework/network_component.hpp"
#include "tests/net/bremecho_support.hpp"
#include "tests/net/channel_support.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/script_host.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using Brem::NetCryptMode;
using Brem::NetworkChannelHelper;
using Lines = std::vector<std::string>;

// Members are destroyed in reverse order: the recorder, which was built on the helper, then this
// reference to the helper, and the framework root last.
class EchoTest : public CryptDefaults {
 protected:
  void TearDown() override {
    NetworkChannelHelper::XXXMode(NetCryptMode::None);
    NetworkChannelHelper::MsgLoginID(0);
    CryptDefaults::TearDown();
  }

  engine::World& World() { return root_.World(); }
  framework::NetworkComponent& Network() { return *root_.Root().GetComponent<framework::NetworkComponent>(); }

  std::shared_ptr<framework::NetworkChannel> Connect(const BremEcho& echo, int type = 0) {
    auto channel = Network().CreateNetworkChannel("game", type, helper_);
    channel->Connect("127.0.0.1", echo.Port());
    // Waits for the recorded line as well as the flag, because the connected event may be
    // delivered after the channel already reports itself connected. Later comparisons can then
    // count on "connected" being the first line.
    EXPECT_TRUE(StepUntil([&] { return channel->Connected() && !recorder_.lines.empty(); }));
    return channel;
  }

  bool StepUntil(const std::function<bool()>& done) { return brem_test::StepUntil(World(), done, 0.016f); }
  // Thirty more steps give an unwanted extra callback the chance to show up before the lines are
  // compared.
  void Settle() { brem_test::Settle(World(), 30, 0.016f); }

  test_support::FrameworkRoot root_;
  std::shared_ptr<NetworkChannelHelper> helper_ = std::make_shared<NetworkChannelHelper>();
  ChannelRecorder recorder_{*helper_};
};

TEST_F(EchoTest, TenThousandMessagesComeBackInOrder) {
  BremEcho echo;
  auto channel = Connect(echo);
  recorder_.keep_messages = false;
  std::vector<std::uint16_t> order;
  helper_->OnReceiveMessage = decltype(helper_->OnReceiveMessage)::Make(
      [&](std::uint16_t cli, std::uint16_t, std::int16_t, const base::Bytes& data) {
        // A message counts only if its text matches its own id, so a damaged one keeps the total
        // short and the wait below fails. Ids up to 9999 fit in 16 bits without wrapping.
        if (data == FromText("m" + std::to_string(cli))) {
          order.push_back(cli);
        }
      });
  constexpr int kMessages = 10000;
  for (int i = 0; i < kMessages; ++i) {
    helper_->SendMessage(static_cast<std::uint16_t>(i), 0, 3, FromText("m" + std::to_string(i)));
  }
  ASSERT_TRUE(StepUntil([&] { return order.size() >= kMessages; })) << order.size();
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_EQ(order[i], i);
  }
  EXPECT_EQ(channel->SentPacketCount(), kMessages);
  EXPECT_EQ(channel->ReceivedPacketCount(), kMessages);
}

TEST_F(EchoTest, HashModeLoginMessagesUseTheNetworkKeyAndOthersTheSessionKey) {
  test_support::TempFolder folder;
  // The file ends with a newline while the key given to the helper below has none; the two sides
  // agree only if the server leaves the newline out.
  folder.Write("session.key", "session-key-0001\n");
  BremEcho echo(
      {"--mode", "HASH", "--login-id", "100", "--session-key-file", (folder / "session.key").string()});
  NetworkChannelHelper::XXXMode(NetCryptMode::HASH);
  NetworkChannelHelper::MsgLoginID(100);
  auto channel = Connect(echo);
  // Sent while the helper still has its initial key. The login id selects the network key in any
  // case, so it can be read before a session exists.
  helper_->SendMessage(1, 0, 100, FromText("login before the session key"));
  helper_->XXXKey(std::make_shared<const base::Bytes>(FromText("session-key-0001")));
  helper_->SendMessage(2, 0, 5, FromText("in session"));
  helper_->SendMessage(3, 0, 100, FromText("login again"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.messages >= 3; }));
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "1/0/100 login before the session key", "2/0/5 in session",
                                    "3/0/100 login again"}));
  // With this key the server cannot recover the plain bytes, so the hash check fails there and
  // message 4 gets no answer. Message 5 has the login id and does not depend on the session key.
  // It was sent later on the same connection, so its echo shows that message 4 was dropped and is
  // not merely late.
  helper_->XXXKey(std::make_shared<const base::Bytes>(FromText("a-wrong-key-0002")));
  helper_->SendMessage(4, 0, 5, FromText("dropped: its hash fails"));
  helper_->SendMessage(5, 0, 100, FromText("after the drop"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.messages >= 4; }));
  EXPECT_EQ(recorder_.lines.back(), "5/0/100 after the drop");
  EXPECT_EQ(recorder_.messages, 4);
}

TEST_F(EchoTest, MissedHeartbeatsCountWhileTheServerHoldsItsAnswers) {
  BremEcho echo({"--heartbeat-id", "9", "--hold"});
  helper_->DoSendHeartBeat = engine::Callback<bool()>::Make([this] {
    helper_->SendMessage(0, 0, 9, FromText("ping"));
    return true;
  });
  auto channel = Network().CreateNetworkChannel("game", 0, helper_);
  channel->SetHeartBeatInterval(1.0f);
  channel->Connect("127.0.0.1", echo.Port());
  ASSERT_TRUE(StepUntil([&] { return !recorder_.lines.empty(); }));
  for (int beat = 0; beat < 3; ++beat) {
    World().Step(1.0f);  // the fed clock: one request a step, whatever the real time
  }
  // A beat reports the misses counted before it: the first finds 0 and stays silent, the second
  // reports 1 and the third 2. The count itself stands at 3 by then, one for each unanswered
  // request.
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "miss 1", "miss 2"}));
  EXPECT_EQ(channel->MissHeartBeatCount(), 3);
  echo.Command("release");
  ASSERT_TRUE(StepUntil([&] { return recorder_.messages >= 3; }));
  // Received data sets the count back to 0, so the next beat adds no "miss" line.
  EXPECT_EQ(channel->MissHeartBeatCount(), 0);
  World().Step(1.0f);
  EXPECT_EQ(recorder_.lines,
            (Lines{"connected", "miss 1", "miss 2", "0/0/9 ping", "0/0/9 ping", "0/0/9 ping"}));
}

class EchoOrderTest : public EchoTest, public testing::WithParamInterface<int> {};

TEST_P(EchoOrderTest, AServerThatSendsOnAcceptAndClosesGivesConnectedThenTheMessageThenClosed) {
  BremEcho echo({"--greet", "hello", "--close-after-greet"});
  // The fixture's Connect is not used here: it waits for a moment when the channel is connected,
  // and this server may have closed the connection before a step sees that.
  auto channel = Network().CreateNetworkChannel("game", GetParam(), helper_);
  channel->Connect("127.0.0.1", echo.Port());
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 3; }))
      << testing::PrintToString(recorder_.lines);
  Settle();
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "0/0/0 hello", "closed"}));
}

TEST_P(EchoOrderTest, APeerClosingMidPacketDeliversNothingOfIt) {
  BremEcho echo({"--close-mid-packet"});
  auto channel = Connect(echo, GetParam());
  helper_->SendMessage(1, 2, 3, FromText("cut in half by the server"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 2; }));
  // The unfinished packet leads neither to a message nor to an error, just to the normal close.
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "closed"}));
}

TEST_P(EchoOrderTest, AnOversizedLengthIsAHeaderErrorAndNothingMoreIsRead) {
  BremEcho echo({"--bad-length"});
  test_support::LogCapture log;
  auto channel = Connect(echo, GetParam());
  helper_->SendMessage(1, 2, 3, FromText("answered with a length of 2 GiB"));
  helper_->SendMessage(4, 5, 6, FromText("its answer is never parsed"));
  ASSERT_TRUE(StepUntil([&] { return recorder_.lines.size() >= 3; }));
  // Leaves time for the second answer, which would add a line if the channel went on reading.
  Settle();
  // One bad header gives two callbacks with the same text: first the custom error, then network
  // error 7. The socket stays open, as the last check of this test shows.
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "custom DeserializePacketHeader error",
                                    "error 7 0 DeserializePacketHeader error"}));
  EXPECT_TRUE(log.Contains(framework::LogLevel::Info,
                           "DeserializePacketHeader errorpacket length 2147483647 is outside 0..16777216"));
  EXPECT_TRUE(channel->Connected());
}

// Service types 0 and 1 are separate TCP kinds that must give the same order of events, so each
// test above runs once for each.
INSTANTIATE_TEST_SUITE_P(TcpKinds, EchoOrderTest, testing::Values(0, 1));

TEST_F(EchoTest, UdpMessagesAreEchoedOnePerDatagram) {
  BremEcho echo;
  auto channel = Connect(echo, 2);
  helper_->SendMessage(1, 2, 3, FromText("over udp"));
  helper_->SendMessage(4, 5, 6, std::nullopt);
  ASSERT_TRUE(StepUntil([&] { return recorder_.messages >= 2; }));
  // A message without payload comes back with empty data, hence the space at the end of the last
  // line.
  EXPECT_EQ(recorder_.lines, (Lines{"connected", "1/2/3 over udp", "4/5/6 "}));
}

struct Exit {
  // Stays -1 if the program cannot be started or is ended by a signal, so it cannot be mistaken
  // for a real exit status.
  int status = -1;
  std::string output;  // standard output and error
};

Exit RunBremecho(const std::string& arguments) {
  Exit result;
  // The path is relative, so the test has to run from the directory that contains app. Input comes
  // from /dev/null so that the program cannot wait for a terminal, and error output is merged in
  // because the messages are checked there too.
  FILE* pipe = ::popen(("app/bremecho " + arguments + " </dev/null 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  char buffer[256];
  // Reads to the end before pclose, so the program cannot block on a full pipe. A line longer than
  // 255 characters arrives in pieces that are joined again here.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    result.output += buffer;
  }
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(BremechoCommandLine, HelpAndBadAddressesGetTheirOwnStatusAndAClearMessage) {
  struct Case {
    const char* arguments;
    int status;
    const char* says;
  };
  // Status 2 is for an argument that cannot be parsed, 1 for a valid address that cannot be used.
  // The last address belongs to a range reserved for documentation, so no machine should own it;
  // the text after the final colon comes from the system and is not compared.
  const Case cases[] = {
      {"--help", 0, "usage: bremecho [--help] [--port N]"},
      {"--bind localhost", 2, "bremecho: --bind needs an IP address such as 127.0.0.1 or ::1, not localhost"},
      {"--bind 192.0.2.1", 1, "bremecho: cannot listen on 192.0.2.1 port 0: "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments);
    const Exit run = RunBremecho(test.arguments);
    EXPECT_EQ(run.status, test.status) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr(test.says));
  }
}

TEST_F(EchoTest, ScriptsCannotReadTheScratchBytesTheReceivingThreadWrites) {
  BremEcho echo;
  // The returned pointer can be dropped: the network component keeps the channel under its name.
  Connect(echo);
  test_support::ScriptHost host(Brem::RegisterNetExports);
  host.Env().SetGlobal("helper", helper_);
  for (const char* member : {"mHeaderLengthBytes", "mDecodeBytes"}) {
    EXPECT_THAT(host.ErrorOf(std::string("return helper.") + member),
                testing::HasSubstr(std::string("NetworkChannelHelper.") + member +
                                   " cannot be read while its channel is connected"));
  }
}

TEST_F(EchoTest, ScriptsDriveAChannelAndAnErrorInTheirCallbackLosesNoOtherMessage) {
  BremEcho echo;
  test_support::ScriptHost host(Brem::RegisterNetExports);
  host.Env().SetGlobal("Network", engine::MakeHandle(&Network()));
  host.Env().SetGlobal("port", echo.Port());
  test_support::LogCapture log;
  // Each callback records its line before it raises its error, so "first" is listed even though
  // its callback fails. The interval of 0.01 is shorter than a step of 0.016, which makes a
  // heartbeat due at every step. "token" is handed back as the user data of the connected event.
  host.Run(R"lua(
    seen = {}
    helper = Brem.NetworkChannelHelper()
    helper.OnNetConnected = function(e)
      seen[#seen + 1] = "connected " .. tostring(e.NetworkChannel.Name) .. " " .. tostring(e.UserData)
      helper:SendMessage(1, 2, 3, "first")
      helper:SendMessage(4, 5, 6, "second")
    end
    helper.OnReceiveMessage = function(cli, svr, id, data)
      seen[#seen + 1] = cli .. "/" .. svr .. "/" .. id .. " " .. data
      if data == "first" then error("the script fails here") end
    end
    helper.OnNetClose = function(e) seen[#seen + 1] = "closed " .. tostring(e.NetworkChannel.Connected) end
    beats = 0
    helper.DoSendHeartBeat = function()
      beats = beats + 1
      error("the heartbeat fails")
    end
    channel = Network:CreateNetworkChannel("lua", Framework.ServiceType.Tcp, helper)
    assert(helper.mNetworkChannel.Name == "lua" and channel.NetworkChannelHelper == helper)
    assert(channel.HeartBeatInterval == 30 and channel.ServiceType == 0)
    channel.HeartBeatInterval = 0.01
    channel:Connect("localhost", port, "token")
  )lua");
  ASSERT_TRUE(StepUntil([&] { return host.Eval<int>("return #seen") >= 3; }));
  // The close is reported through an event too, so one more step is needed before "closed" is in
  // the list.
  host.Run("channel:Close()");
  World().Step(0.016f);
  EXPECT_EQ(host.Eval<std::string>("return table.concat(seen, '|')"),
            "connected lua token|1/2/3 first|4/5/6 second|closed false");
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "the script fails here"));
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "stack traceback"));
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "SendHeartBeat failed: "));
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "the heartbeat fails"));
  EXPECT_GE(host.Eval<int>("return beats"), 2) << "a failing heartbeat still counts and the next one comes";
  // The two messages are the whole count: a heartbeat callback that raises an error sends nothing.
  EXPECT_EQ(host.Eval<int>("return channel.SentPacketCount"), 2);
}

}  // namespace
}  // namespace brem_test
