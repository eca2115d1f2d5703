/*
 * Boots the whole host over small project files and checks the SDK through what Lua scripts see of
 * it. The host's first frame initialises the SDK, so a test sets up its scripts, steps, and reads
 * results back with Eval. Messages from the SDK's worker thread are logged when they are queued
 * and reach the script callbacks in a later frame, so the tests wait on the log before they step
 * again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sdk/sdk_helper.hpp"
#include "tests/support/boot_fixture.hpp"

namespace sdk_test {
namespace {

using framework::LogLevel;

// The host booted over a project whose desktop SDK sends MESSAGES from its
// worker once it is initialised; scripts hold the callbacks.
test_support::BootFixture::Setup WithSdk(std::string sdk_section) {
  // SDK_SECTION is spliced in as raw JSON, so it must be a complete value: "{}" gives the project
  // {"sdk": {}}.
  return test_support::BootFixture::ScriptsOnly(true, R"({"sdk": )" + sdk_section + "}");
}

// Waits until COUNT messages have been handed over (each is logged once it
// is queued).
bool WaitForHandedOver(test_support::LogCapture& log, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t seen = 0;
    for (const auto& record : log.Records()) {
      // The conditional covers the whole && expression, so a record adds 1 or 0. COUNT is a total
      // since the log was last cleared: a fourth message after three needs 4, not 1.
      seen += record.level == LogLevel::Info && record.message.starts_with("ReceiveMessage:") ? 1 : 0;
    }
    if (seen >= count) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(SdkBootTest, TheBootRootIsGameAndTheSdkAnswersFromTheProjectFile) {
  test_support::BootFixture host(WithSdk(R"({"sdkType": "oversea_tr", "channel": "google", "subChannel": "sub",
    "serviceHost": "http://127.0.0.1:1", "canContinue": "false"})"));
  EXPECT_EQ(host.Eval<std::string>("return SDKHelper.getChannel()"), "");  // not initialised yet
  host.Step();
  EXPECT_NE(host.World().Find("Game"), nullptr);
  EXPECT_EQ(host.Eval<std::string>("return SDKHelper.instance.SdkType"), "oversea_tr");
  EXPECT_EQ(host.Eval<std::string>("return SDKHelper.getChannel() .. ',' .. SDKHelper.getSubChannel() .. ',' .. "
                                   "SDKHelper.getServerHost()"),
            "google,sub,http://127.0.0.1:1");
  EXPECT_FALSE(host.Eval<bool>("return SDKHelper.CanContinue()"));
  EXPECT_TRUE(host.Eval<bool>("return SDKHelper.instance:IsRewardAdLoaded()"));
}

TEST(SdkBootTest, TheSdkIsInitialisedBeforeTheEntranceProcedureRuns) {
  test_support::BootFixture::Setup setup;
  // Runs as top-level code of the main script, so the global keeps what the SDK answered at that
  // moment; it would be empty had the SDK not been initialised yet.
  setup.main = "channel_at_start = SDKHelper.getChannel()";
  setup.project = R"({"sdk": {"channel": "google"}})";
  test_support::BootFixture host(setup);
  host.Step(3);
  EXPECT_EQ(host.Eval<std::string>("return channel_at_start"), "google");
}

TEST(SdkBootTest, ScriptCallbacksOfTheSdksThreadRunOnTheMainThreadInTheNextFrame) {
  test_support::BootFixture host(WithSdk(R"({"messages": [
      {"msgType": 1011, "name": "onAdInit"},
      {"msgType": 4, "text": "hello"},
      {"msgType": 1011, "name": "onAdReward"}],
    "rewardAdMessages": [{"msgType": 1011, "name": "onAdClose"}]})"));
  // The callbacks must be in place before the first step, because the worker may send as soon as
  // that step has started the SDK.
  host.Env().DoString(R"(
    got = {}
    local sdk = SDKHelper.instance
    sdk.onAdInit = function(m) got[#got + 1] = "init" end
    sdk.onReceiveMessage = function(m) got[#got + 1] = "message " .. m end
    sdk.onAdReward = function(m) got[#got + 1] = "reward" end
    sdk.onAdClose = function(m) got[#got + 1] = "close" end
  )", "=test");
  host.Step();  // the SDK starts and its worker sends
  ASSERT_TRUE(WaitForHandedOver(host.Log(), 3));
  EXPECT_EQ(host.Eval<std::string>("return table.concat(got, ';')"), "");
  host.Step();
  // Message 4 is no advert callback and still waits its turn here, between the two adverts. Its
  // text arrives compact, without the spaces of the project file.
  EXPECT_EQ(host.Eval<std::string>("return table.concat(got, ';')"),
            R"(init;message {"msgType":4,"text":"hello"};reward)");
  EXPECT_EQ(host.Eval<std::string>("return SDKHelper.instance.onAdInitMsg"), R"({"msgType":1011,"name":"onAdInit"})");
  EXPECT_TRUE(host.Eval<bool>("return SDKHelper.instance:ShowRewardAd('shop')"));
  ASSERT_TRUE(WaitForHandedOver(host.Log(), 4));
  host.Step();
  EXPECT_EQ(host.Eval<std::string>("return got[#got]"), "close");
}

TEST(SdkBootTest, LoadingAnAdvertLogsTheCallingScriptsTraceback) {
  test_support::BootFixture host(WithSdk("{}"));
  host.Step();
  host.Log().Clear();
  host.Env().DoString(R"(
    local function request() SDKHelper.instance:LoadRewardAd() end
    function OpenShop() request() end
    OpenShop())",
                      "=shop");
  std::vector<std::string> warnings;
  for (const auto& record : host.Log().Records()) {
    if (record.level == LogLevel::Warning) {
      warnings.push_back(record.message);
    }
  }
  EXPECT_EQ(warnings, std::vector<std::string>{"SDKHelper.LoadRewardAd\nstack traceback:\n\tshop:2: in upvalue "
                                               "'request'\n\tshop:3: in global 'OpenShop'\n\tshop:4: in main chunk"});
}

TEST(SdkBootTest, TheSdksWorkerIsJoinedWhenTheHostGoesWhilePaused) {
  const auto start = std::chrono::steady_clock::now();
  {
    // The worker pauses 60 seconds before its message. Leaving the block destroys the host, and
    // the 30-second bound holds only if that cuts the pause short.
    test_support::BootFixture host(WithSdk(R"({"messages": [{"afterMs": 60000, "message": {"msgType": 1}}]})"));
    host.Step();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace sdk_test
