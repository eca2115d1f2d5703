#include "platform/android/sdk_stand_ins.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/android/message_routes.hpp"

namespace android_test {
namespace {

using android::Argument;

// Takes the arguments by value so that a test can pass a braced list of mixed numbers and strings,
// or none at all.
std::string Call(android::PlatformClass& platform_class, std::string_view method, std::vector<Argument> arguments = {}) {
  return platform_class.CallStatic(method, arguments);
}

TEST(SdkStandInTest, AnswersRequestsFromTheSdkSection) {
  const auto settings = android::SdkSettings::FromJson(nlohmann::ordered_json::parse(R"({
    "sdkType": "oversea_en", "channel": "google", "subChannel": "s1",
    "serviceHost": "http://127.0.0.1:9", "canContinue": "false", "rewardAdLoaded": false})"));
  android::SdkBridgeStandIn sdk(settings);
  EXPECT_EQ(Call(sdk, "getSdkTypeStr"), "oversea_en");
  struct Case {
    std::int32_t request;
    std::string parameter;
    std::string answer;
  };
  // Request 6 is answered by its parameter, so the channel key gives "google" and an unknown key
  // gives an empty string. Requests 32 and 39 take their answers from rewardAdLoaded and
  // canContinue, a boolean and a string in the JSON that both come back as the text "false".
  for (const Case& c : std::vector<Case>{{6, "YOL_GAME_CHANNEL", "google"},
                                         {6, "YOL_GAME_SUB_CHANNEL", "s1"},
                                         {6, "YOL_GAME_AUTHURL", "http://127.0.0.1:9"},
                                         {6, "OTHER_KEY", ""},
                                         {12, "http://elsewhere", ""},
                                         {32, "", "false"},
                                         {39, "", "false"},
                                         {30, "", ""}}) {
    EXPECT_EQ(Call(sdk, "callSDKFun", {c.request, c.parameter}), c.answer) << c.request << " " << c.parameter;
  }
  // The request must be a number: the text "6" is refused, not converted.
  EXPECT_THROW(Call(sdk, "callSDKFun", {std::string("6"), std::string("x")}), std::runtime_error);
  EXPECT_THROW(Call(sdk, "noSuchMethod"), std::runtime_error);
}

TEST(SdkStandInTest, DefaultsLetTheLaunchContinue) {
  android::SdkBridgeStandIn sdk(android::SdkSettings::FromJson(nlohmann::ordered_json::object()));
  EXPECT_EQ(Call(sdk, "getSdkTypeStr"), "editor");
  // With an empty section request 39 answers "true", where the explicit setting in the test above
  // made it "false".
  EXPECT_EQ(Call(sdk, "callSDKFun", {39, std::string()}), "true");
  EXPECT_EQ(Call(sdk, "callSDKFun", {6, std::string("YOL_GAME_AUTHURL")}), "");
}

TEST(SdkStandInTest, RefusesMembersOfTheWrongType) {
  for (const char* section : {R"({"channel": 3})", R"({"rewardAdLoaded": "yes"})", R"({"messages": {}})",
                              R"({"messages": [3]})", R"({"messages": [{"afterMs": -1, "message": "m"}]})",
                              R"({"deviceTool": []})", R"({"deviceTool": {"androidId": 1}})"}) {
    const auto json = nlohmann::ordered_json::parse(section);
    // Both parsers run on each section because a section may be wrong for just one of them; a
    // throw from either one passes.
    EXPECT_THROW(
        {
          android::SdkSettings::FromJson(json);
          android::DeviceToolSettings::FromJson(json);
        },
        std::runtime_error)
        << section;
  }
}

TEST(DeviceToolStandInTest, AnswersFromTheSection) {
  android::DeviceToolStandIn tool(android::DeviceToolSettings::FromJson(
      nlohmann::ordered_json::parse(R"({"deviceTool": {"androidId": "a1", "countryCode": "DE"}})")));
  EXPECT_EQ(Call(tool, "GetAndroidID"), "a1");
  EXPECT_EQ(Call(tool, "GetCountryCode"), "DE");
  EXPECT_EQ(Call(tool, "RestartApplication", {10}), "");
  // Leaving out the number is an error, not a default.
  EXPECT_THROW(Call(tool, "RestartApplication"), std::runtime_error);
  android::DeviceToolStandIn defaults(android::DeviceToolSettings::FromJson(nlohmann::ordered_json::object()));
  EXPECT_EQ(Call(defaults, "GetCountryCode"), "unknown");
  EXPECT_EQ(Call(defaults, "GetAndroidID"), "");
}

TEST(ClassBridgeTest, OpensRegisteredClassesByNameAndRestores) {
  // The bridge is shared by the whole process, so its state is taken before the test registers
  // anything and is put back at the end.
  const auto saved = android::ClassBridge::Current();
  auto tool = std::make_shared<android::DeviceToolStandIn>(android::DeviceToolSettings{});
  android::ClassBridge::RegisterClass("com.example.Tool", tool);
  EXPECT_EQ(android::ClassBridge::OpenClass("com.example.Tool"), tool);
  EXPECT_THROW(android::ClassBridge::OpenClass("com.example.Other"), std::runtime_error);
  android::ClassBridge::Restore(saved);
  EXPECT_THROW(android::ClassBridge::OpenClass("com.example.Tool"), std::runtime_error);
}

// Collects what reaches a route, from whichever thread.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> messages;
  std::vector<std::thread::id> threads;

  // The returned function keeps a pointer to this inbox, so the inbox must outlive the route; the
  // tests declare it first.
  android::MessageRoutes::Receiver Receiver() {
    return [this](const std::string& message) {
      std::lock_guard lock(mutex);
      messages.push_back(message);
      threads.push_back(std::this_thread::get_id());
      arrived.notify_all();
    };
  }
  // Waits for at least that many messages and gives false after ten seconds, so a lost message
  // fails the test instead of hanging it. The count is checked under the lock, so messages that
  // came before the call are counted too.
  bool WaitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return messages.size() >= count; });
  }
};

TEST(SdkStandInThreadTest, ScriptedMessagesArriveInOrderFromAWorker) {
  Inbox inbox;
  auto route = android::MessageRoutes::Open("Game", "ReceiveMessage", inbox.Receiver());
  android::SdkBridgeStandIn sdk(android::SdkSettings::FromJson(nlohmann::ordered_json::parse(R"({
    "messages": [{"msgType": 1}, "not json", {"afterMs": 5, "message": {"msgType": 2}}, {"message": "no pause"}],
    "rewardAdMessages": [{"msgType": 1011, "name": "onAdReward"}]})")));
  Call(sdk, "initEngineMethodName", {std::string("Game"), std::string("ReceiveMessage")});
  // The four scripted messages must be in before the advert is shown; otherwise the place of the
  // fifth in the list would not be certain.
  ASSERT_TRUE(inbox.WaitFor(4));
  EXPECT_EQ(Call(sdk, "callSDKFun", {31, std::string("scene")}), "true");
  ASSERT_TRUE(inbox.WaitFor(5));
  // After the close the messages and thread ids are read without the lock, so no delivery may
  // still be running.
  route.Close();
  // An object with "message" is a wrapper and only its inner message is sent; other objects are
  // sent whole as compact JSON, and strings arrive without quotes.
  EXPECT_EQ(inbox.messages, (std::vector<std::string>{R"({"msgType":1})", "not json", R"({"msgType":2})", "no pause",
                                                      R"({"msgType":1011,"name":"onAdReward"})"}));
  EXPECT_NE(inbox.threads[0], std::this_thread::get_id());
}

TEST(SdkStandInThreadTest, ClosingTheRouteStopsAPausedWorkerAndDropsLaterMessages) {
  Inbox inbox;
  auto route = android::MessageRoutes::Open("Game", "ReceiveMessage", inbox.Receiver());
  android::SdkBridgeStandIn sdk(android::SdkSettings::FromJson(
      nlohmann::ordered_json::parse(R"({"messages": [{"afterMs": 60000, "message": "late"}]})")));
  Call(sdk, "initEngineMethodName", {std::string("Game"), std::string("ReceiveMessage")});
  const auto closing = std::chrono::steady_clock::now();
  route.Close();
  // The script pauses for 60 seconds, so a close that waited for the pause to end would break the
  // 30 second bound.
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(30));
  EXPECT_TRUE(inbox.messages.empty());
  // Delivering to a closed route reports false, and the receiver is not expected to run.
  EXPECT_FALSE(android::MessageRoutes::Deliver("Game", "ReceiveMessage", "after"));
  // No route: messages have nowhere to go and no worker starts.
  EXPECT_FALSE(android::MessageRoutes::Send("Game", "ReceiveMessage", {{std::chrono::milliseconds(0), "m"}}));
}

TEST(SdkStandInThreadTest, ManyAdvertShowsShareOneWorkerThatSendsInOrderAndStopsAtTheClose) {
  Inbox inbox;
  auto route = android::MessageRoutes::Open("Game", "ReceiveMessage", inbox.Receiver());
  android::SdkBridgeStandIn quick(android::SdkSettings::FromJson(nlohmann::ordered_json::parse(
      R"({"rewardAdMessages": ["show", {"afterMs": 1, "message": "reward"}, "close"]})")));
  android::SdkBridgeStandIn slow(android::SdkSettings::FromJson(
      nlohmann::ordered_json::parse(R"({"rewardAdMessages": [{"afterMs": 60000, "message": "late"}]})")));
  for (android::SdkBridgeStandIn* sdk : {&quick, &slow}) {
    Call(*sdk, "initEngineMethodName", {std::string("Game"), std::string("ReceiveMessage")});
  }
  // Forty shows of three messages each make 120 expected messages, which must come in the order of
  // the calls, with no show mixed into another.
  constexpr int kShows = 40;
  std::vector<std::string> expected;
  for (int i = 0; i < kShows; ++i) {
    Call(quick, "callSDKFun", {31, std::string("scene")});
    expected.insert(expected.end(), {"show", "reward", "close"});
  }
  ASSERT_TRUE(inbox.WaitFor(expected.size()));
  // Queued behind a long pause: closing cuts the pause short and drops them.
  for (int i = 0; i < kShows; ++i) {
    Call(slow, "callSDKFun", {31, std::string("scene")});
    Call(quick, "callSDKFun", {31, std::string("scene")});
  }
  const auto closing = std::chrono::steady_clock::now();
  route.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(30));
  // Still just the first 120: neither "late" nor anything from the second round got through.
  EXPECT_EQ(inbox.messages, expected);
  // A set keeps each thread id once, so a size of one means that a single worker delivered
  // everything.
  EXPECT_EQ(std::set<std::thread::id>(inbox.threads.begin(), inbox.threads.end()).size(), 1U);
}

}  // namespace
}  // namespace android_test
