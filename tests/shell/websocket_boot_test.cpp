/*
 * Runs Lua scripts in a booted host to check how websocket channels are created, how a refused
 * domain is reported and how the project's certificate switch takes effect. Results come back
 * through Eval, through script globals and through the host's log. Each test steps one frame
 * before its scripts use Brem.Game.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

// Creates a channel of TYPE from the scripts and reports its service type.
constexpr const char* kCreate = R"lua(
  local helper = Brem.NetworkChannelHelper()
  local channel = Brem.Game.Network:CreateNetworkChannel("ws" .. %d, %d, helper)
  return channel.ServiceType)lua";

// The type fills both placeholders, as the name suffix and as the service type, so types 4 and 5
// give channels "ws4" and "ws5" that can live in one host.
std::string CreateCode(int type) {
  char code[512];
  std::snprintf(code, sizeof code, kCreate, type, type);
  return code;
}

TEST(WebSocketBootTest, ScriptsCreateWebSocketChannelsOfBothTypesReportingTheSecureOne) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Step();  // the Game registry fills on the first frame
  for (const int type : {4, 5}) {
    EXPECT_EQ(host.Eval<int>(CreateCode(type)), 5) << type;
  }
}

TEST(WebSocketBootTest, ScriptsConnectByDomainAndARefusedDomainIsTheCreationFailure) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Step();
  // The helper's handler is set before connecting so that it catches the failure. "failure" and
  // "channel" are globals on purpose, because later Eval calls read them.
  host.Eval<bool>(R"lua(
    local helper = Brem.NetworkChannelHelper()
    helper.OnNetError = function(e) failure = e.ErrorCode .. " " .. e.SocketErrorCode .. " " .. e.ErrorMessage end
    channel = Brem.Game.Network:CreateNetworkChannel("ws", Framework.ServiceType.WebSocket, helper)
    channel:ConnectByDomain("game.example/path", 8080)
    return true)lua");
  host.Step();
  // The text joins error code 2, socket error 0 and the message. The address stays empty after the
  // refusal.
  EXPECT_EQ(host.Eval<std::string>("return failure"), "2 0 Initialize network channel failure.");
  EXPECT_EQ(host.Eval<std::string>("return channel.Address"), "");
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Warning, "websocket ws:game.example/path:8080"));
}

// The project's network.wssVerify reaches the secure channels: turned off,
// each connect warns.
TEST(WebSocketBootTest, TheProjectsWssVerifySwitchReachesTheChannels) {
  struct Case {
    std::string project;
    bool warned;
  };
  const Case cases[] = {
      {"{}", false},
      {R"({"network": {"wssVerify": false}})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    // The project text is given when the host is built, so each case needs a host of its own. It
    // also keeps one case's warnings out of the next one's log.
    BootFixture host(BootFixture::ScriptsOnly(true, c.project));
    host.Step();
    host.Eval<bool>(R"lua(
      local helper = Brem.NetworkChannelHelper()
      helper.OnNetError = function() end
      local channel = Brem.Game.Network:CreateNetworkChannel("wss", Framework.ServiceType.WebSocketSecure, helper)
      channel:Connect("127.0.0.1", 1)
      return true)lua");
    // The warning is looked for straight after Connect with no further step, so it must be logged
    // by the call itself, whether or not anything answers on the port.
    EXPECT_EQ(host.Log().Contains(framework::LogLevel::Warning, "certificate is not verified"), c.warned);
  }
}

}  // namespace
}  // namespace brem_test
