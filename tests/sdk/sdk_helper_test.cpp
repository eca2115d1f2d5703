/*
 * Drives SDKHelper on a stepped world against a recording bridge class, so that what it asks the
 * platform and what it logs can be compared word for word. The request tests go outward: a call on
 * the helper becomes a bridge call with a request number and a text. The message tests go inward:
 * JSON text enters through ReceiveMessage and ends in a callback, at once or in the next frame.
 * The helper is initialised by the first step after it is added, so a test that needs the bridge
 * starts with StartHelper.
 */
#include "sdk/sdk_helper.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/engine/game_object.hpp"
#include "tests/sdk/sdk_test_support.hpp"

namespace sdk_test {
namespace {

using framework::LogLevel;

// Collects deliveries from several callbacks in one list, so their order relative to each other
// can be checked. The callbacks made by Record keep a pointer to this object, so it must neither
// move nor go away while they can still be called.
struct Delivered {
  std::vector<std::string> calls;
  SDKHelper::TextCallback Record(std::string name) {
    return SDKHelper::TextCallback::Make([this, name](std::string msg) { calls.push_back(name + " " + msg); });
  }
};

TEST(SdkHelperStartTest, InitialisesTheBridgeOnceAndLogsTheType) {
  SdkFixture sdk;
  sdk.bridge->Answer("getSdkTypeStr", "oversea_en");
  SDKHelper& helper = sdk.StartHelper();
  EXPECT_EQ(helper.SdkType, "oversea_en");
  // The receiver is registered before the type is asked for. A second initialisation would show up
  // here as repeated calls.
  EXPECT_EQ(sdk.bridge->Calls(), (std::vector<std::string>{"initEngineMethodName(Game,ReceiveMessage)", "getSdkTypeStr()"}));
  EXPECT_EQ(sdk.Lines(LogLevel::Info), std::vector<std::string>{"XXXXXX {0}"});
  EXPECT_EQ(sdk.Lines(LogLevel::Warning), std::vector<std::string>{"sdk_type is:oversea_en"});
  EXPECT_EQ(SDKHelper::instance().Get(), &helper);
}

TEST(SdkHelperStartTest, AnEmptyTypeIsNotInitWithTheConfigurationWarning) {
  SdkFixture sdk;
  // Replaces the "editor" answer that the fixture gives by default.
  sdk.bridge->Answer("getSdkTypeStr", "");
  EXPECT_EQ(sdk.StartHelper().SdkType, "NotInit");
  EXPECT_EQ(sdk.Lines(LogLevel::Warning),
            (std::vector<std::string>{"Error:请在配置文件yolgame_config.json中配置sdk_type", "sdk_type is:NotInit"}));
}

TEST(SdkHelperStartTest, ASecondComponentIsRefusedAndTheFirstStays) {
  SdkFixture sdk;
  SDKHelper& first = sdk.StartHelper();
  sdk.log.Clear();
  auto& other = sdk.root.World().CreateGameObject("Other").AddComponent<SDKHelper>();
  sdk.Step();
  EXPECT_EQ(sdk.Lines(LogLevel::Error),
            std::vector<std::string>{"must only one this script[SDKHelper], please remove other one]"});
  EXPECT_EQ(SDKHelper::instance().Get(), &first);
  // Destroying the refused component must leave the instance alone: it may be reset only by the
  // component that holds it.
  sdk.root.World().DestroyImmediate(*other.FindGameObject());
  EXPECT_EQ(SDKHelper::instance().Get(), &first);
}

TEST(SdkHelperRequestTest, RequestsBeforeInitialisationAnswerNothingSilently) {
  SdkFixture sdk;
  // The bridge has an answer ready for request 6, so the empty channel below proves that it was
  // not asked. AddHelper does not step, which keeps the helper uninitialised.
  sdk.bridge->Answer(6, "value");
  sdk.AddHelper();
  EXPECT_EQ(SDKHelper::getChannel(), "");
  EXPECT_TRUE(SDKHelper::CanContinue());
  EXPECT_TRUE(sdk.bridge->Calls().empty());
  EXPECT_TRUE(sdk.log.Records().empty());
}

TEST(SdkHelperRequestTest, KeyLookupsAndAdvertRequestsGoToTheBridge) {
  SdkFixture sdk;
  sdk.StartHelper();
  sdk.bridge->ClearCalls();
  sdk.log.Clear();
  // Only request 32 has an answer. The channel is therefore empty, while ShowRewardAd is true
  // without any answer to request 31: its result does not depend on the bridge's text.
  sdk.bridge->Answer(32, "true");
  EXPECT_EQ(SDKHelper::getChannel(), "");
  SDKHelper::getSubChannel();
  SDKHelper::getServerHost();
  EXPECT_TRUE(SDKHelper::instance()->IsRewardAdLoaded());
  SDKHelper::instance()->LoadRewardAd();
  EXPECT_TRUE(SDKHelper::instance()->ShowRewardAd("shop"));
  EXPECT_EQ(sdk.bridge->Calls(),
            (std::vector<std::string>{"callSDKFun(6,YOL_GAME_CHANNEL)", "callSDKFun(6,YOL_GAME_SUB_CHANNEL)",
                                      "callSDKFun(6,YOL_GAME_AUTHURL)", "callSDKFun(32,)", "callSDKFun(30,)",
                                      "callSDKFun(31,shop)"}));
  // Called from native code, no script's traceback follows the line.
  EXPECT_EQ(sdk.Lines(LogLevel::Warning), std::vector<std::string>{"SDKHelper.LoadRewardAd"});
}

TEST(SdkHelperRequestTest, CanContinueAnswers) {
  struct Case {
    std::string answer;
    bool can_continue;
  };
  // No answer counts as yes, and otherwise only the exact text "true" does: "True" and "1" are
  // both a no.
  for (const Case& c : std::vector<Case>{{"", true}, {"true", true}, {"false", false}, {"True", false}, {"1", false}}) {
    // Each case needs a new fixture, because the helper of the one before must be gone before
    // another can be started.
    SdkFixture sdk;
    sdk.bridge->Answer(39, c.answer);
    sdk.StartHelper();
    EXPECT_EQ(SDKHelper::CanContinue(), c.can_continue) << '"' << c.answer << '"';
  }
}

TEST(SdkHelperRequestTest, TheRedirectHostOverridesOnlyTheServiceHostAndIsAnnounced) {
  SdkFixture sdk;
  sdk.bridge->Answer(6, "http://sdk-host");
  sdk.StartHelper();
  sdk.bridge->ClearCalls();
  SDKHelper::SetRedirectorServerHost("http://redirected");
  EXPECT_EQ(SDKHelper::getServerHost(), "http://redirected");
  EXPECT_EQ(SDKHelper::getChannel(), "http://sdk-host");
  // The same text as an argument of request 12 passes through unchanged, so the override belongs
  // to getServerHost and not to the key.
  EXPECT_EQ(SDKHelper::CallSDKFun(12, "YOL_GAME_AUTHURL"), "");
  // Setting the host makes the first call, request 12 with the new host. getServerHost adds none,
  // since it answers from the override without asking the bridge.
  EXPECT_EQ(sdk.bridge->Calls(), (std::vector<std::string>{"callSDKFun(12,http://redirected)",
                                                            "callSDKFun(6,YOL_GAME_CHANNEL)",
                                                            "callSDKFun(12,YOL_GAME_AUTHURL)"}));
  // An empty host ends the override, and the lookup goes to the bridge again.
  SDKHelper::SetRedirectorServerHost("");
  EXPECT_EQ(SDKHelper::getServerHost(), "http://sdk-host");
}

TEST(SdkHelperRequestTest, WithoutABridgeClassEveryRequestWarnsAndAnswersNothing) {
  SdkFixture sdk;
  // Must come before the helper starts, because the bridge class is opened during initialisation.
  android::ClassBridge::Clear();
  SDKHelper& helper = sdk.StartHelper();
  // Without a bridge the type stays empty; "NotInit" is kept for a bridge that answers with an
  // empty type.
  EXPECT_EQ(helper.SdkType, "");
  EXPECT_TRUE(sdk.Lines(LogLevel::Error)[0].starts_with("opening the SDK bridge class failed: "));
  sdk.log.Clear();
  EXPECT_TRUE(SDKHelper::CanContinue());
  EXPECT_FALSE(helper.IsRewardAdLoaded());
  EXPECT_EQ(SDKHelper::getServerHost(), "");
  // One warning for each of the three requests above. CanContinue is still true, since an absent
  // answer reads as an empty one.
  EXPECT_EQ(sdk.Lines(LogLevel::Warning), std::vector<std::string>(3, "_bridgeClass is null"));
}

TEST(SdkHelperRequestTest, HandlerKeysAreUniqueAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kEach = 1000;
  std::vector<std::vector<std::int64_t>> keys(kThreads);
  {
    // The jthreads join when this block ends, so the keys are read below only after every writer
    // has finished. KEYS has its full size beforehand, and each thread appends to a vector of its
    // own, so no lock is needed.
    std::vector<std::jthread> threads;
    for (auto& mine : keys) {
      threads.emplace_back([&mine] {
        for (int i = 0; i < kEach; ++i) {
          mine.push_back(SDKHelper::GetHandlerKey());
        }
      });
    }
  }
  std::set<std::int64_t> all;
  for (const auto& mine : keys) {
    // Sortedness alone would let equal neighbours pass; the size of the set, 8 * 1000 = 8000, is
    // what rules out duplicates within and across threads.
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    all.insert(mine.begin(), mine.end());
  }
  EXPECT_EQ(all.size(), std::size_t{kThreads * kEach});
  EXPECT_GT(*all.begin(), 0);
  // The next key follows the largest one directly, so the count goes on from where the threads
  // left it.
  EXPECT_EQ(SDKHelper::GetHandlerKey(), *all.rbegin() + 1);
}

// Starts a helper with callbacks for ordinary messages, rewards and shows. Other callbacks stay
// unset on purpose, which the tests for missing callbacks rely on. The start-up lines are cleared,
// so a test sees only its own log.
class SdkMessageTest : public testing::Test {
 protected:
  void SetUp() override {
    helper_ = &sdk_.StartHelper();
    helper_->onReceiveMessage = delivered_.Record("message");
    helper_->onAdReward = delivered_.Record("reward");
    helper_->onAdShow = delivered_.Record("show");
    sdk_.log.Clear();
  }
  // Takes the platform's way in, by object and method name, the pair given to initEngineMethodName
  // at the start. This runs on the main thread; a test for another thread calls ReceiveMessage
  // directly.
  void Send(const std::string& msg) { EXPECT_TRUE(sdk_.root.World().SendMessage("Game", "ReceiveMessage", msg)); }

  SdkFixture sdk_;
  SDKHelper* helper_ = nullptr;
  Delivered delivered_;
};

TEST_F(SdkMessageTest, AdvertCallbacksWaitForTheNextFrameOtherMessagesGoAtOnce) {
  const std::string reward = R"({"msgType":1011,"name":"onAdReward","amount":1})";
  const std::string other = R"({"msgType":7,"data":"x"})";
  // The type may also be a decimal number in a string, so "1011" is an advert callback just as
  // 1011 is.
  const std::string text_type = R"({"msgType":"1011","name":"onAdShow"})";
  Send(reward);
  Send(other);
  Send(text_type);
  // The ordinary message overtakes the reward sent before it: on the main thread it is delivered
  // inside Send, while adverts wait in the queue.
  EXPECT_EQ(delivered_.calls, std::vector<std::string>{"message " + other});
  sdk_.Step();
  EXPECT_EQ(delivered_.calls, (std::vector<std::string>{"message " + other, "reward " + reward, "show " + text_type}));
  EXPECT_EQ(sdk_.Lines(LogLevel::Info), (std::vector<std::string>{"ReceiveMessage:" + reward, "ReceiveMessage:" + other,
                                                                  "ReceiveMessage:" + text_type}));
}

TEST_F(SdkMessageTest, AdvertNamesWithoutCallbacksAndUnknownNamesWarn) {
  const std::string init = R"({"msgType":1011,"name":"onAdInit","ok":true})";
  Send(init);
  Send(R"({"msgType":1011,"name":"onAdBogus"})");
  // A missing name is treated as an empty one, so the warning ends right after the colon.
  Send(R"({"msgType":1011})");
  sdk_.Step();
  EXPECT_TRUE(delivered_.calls.empty());
  // The text of onAdInit is kept even though no callback is set, so it can be read later.
  EXPECT_EQ(helper_->onAdInitMsg, init);
  EXPECT_EQ(sdk_.Lines(LogLevel::Warning), (std::vector<std::string>{"not set callback for:onAdInit",
                                                                     "invalid ad callback for:onAdBogus",
                                                                     "invalid ad callback for:"}));
}

TEST_F(SdkMessageTest, BadMessagesAreLoggedAndLoseNothingQueuedBefore) {
  const std::string reward = R"({"msgType":1011,"name":"onAdReward"})";
  // Queued first, so that the delivery after all the bad messages shows the queue was left intact.
  Send(reward);
  struct Case {
    std::string msg;
    std::string error;
  };
  // Columns count from 1: the truncated object has 13 characters and fails at 14, where the text
  // ends. 18446744073709551615 is 2^64 - 1, which a careless conversion to a signed type would
  // turn into -1; it has to be reported as out of range.
  const std::vector<Case> cases{{"not json", "ReceiveMessage json exception:not valid JSON at line 1, column 2"},
                                {R"({"msgType":10)", "ReceiveMessage json exception:not valid JSON at line 1, column 14"},
                                {R"({"name":"onAdReward"})", "ReceiveMessage error:the message has no msgType"},
                                {R"({"msgType":"10x"})", R"(ReceiveMessage error:msgType "10x" is not a decimal integer)"},
                                {R"({"msgType":1011.5})", "ReceiveMessage error:msgType 1011.5 is not a decimal integer"},
                                {R"({"msgType":99999999999})", "ReceiveMessage error:msgType 99999999999 is out of range"},
                                {R"({"msgType":18446744073709551615})",
                                 "ReceiveMessage error:msgType 18446744073709551615 is out of range"},
                                {R"({"msgType":null})", "ReceiveMessage error:msgType null is not a decimal integer"},
                                {"[1011]", "ReceiveMessage error:the message is not a JSON object"},
                                {"", "ReceiveMessage json exception:not valid JSON at line 1, column 1"},
                                // Logging or copying it would recurse once per level.
                                {R"({"msgType":1011,"name":"onAdShow","x":)" + std::string(100000, '[') +
                                     std::string(100000, ']') + "}",
                                 "ReceiveMessage json exception:JSON nested deeper than 256 levels"}};
  for (const Case& c : cases) {
    sdk_.log.Clear();
    Send(c.msg);
    const auto errors = sdk_.Lines(LogLevel::Error);
    // Stops the test when there is no line, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.msg;
    EXPECT_EQ(errors[0], c.error) << c.msg;
  }
  sdk_.Step();
  EXPECT_EQ(delivered_.calls, std::vector<std::string>{"reward " + reward});
}

TEST_F(SdkMessageTest, ACallbackThatRaisesIsLoggedAndTheRestAreDelivered) {
  helper_->onAdReward = SDKHelper::TextCallback::Make([](std::string) { throw std::runtime_error("boom"); });
  helper_->onReceiveMessage = SDKHelper::TextCallback::Make([](std::string) { throw std::runtime_error("bang"); });
  Send(R"({"msgType":1011,"name":"onAdReward"})");
  Send(R"({"msgType":1011,"name":"onAdShow"})");
  Send(R"({"msgType":3})");
  sdk_.Step();
  EXPECT_EQ(delivered_.calls, std::vector<std::string>{"show " + std::string(R"({"msgType":1011,"name":"onAdShow"})")});
  // "bang" comes first although its message was sent last: the ordinary message is delivered
  // during Send, the reward only in the step.
  EXPECT_EQ(sdk_.Lines(LogLevel::Error), (std::vector<std::string>{"SDK callback onReceiveMessage raised: bang",
                                                                   "SDK callback onAdReward raised: boom"}));
}

TEST_F(SdkMessageTest, CredentialsAreRedactedInTheLogLineButDeliveredWhole) {
  // The secret names differ in case and one is nested, so the redaction has to cover "accessToken"
  // and "Password" at any of these levels and leave id and name readable.
  const std::string msg = R"({"msgType":5,"accessToken":"abc","user":{"Password":"pw","id":3},"name":"n"})";
  Send(msg);
  EXPECT_EQ(delivered_.calls, std::vector<std::string>{"message " + msg});
  EXPECT_EQ(sdk_.Lines(LogLevel::Info), std::vector<std::string>{
                                            R"(ReceiveMessage:{"msgType":5,"accessToken":"***","user":{"Password":"***","id":3},"name":"n"})"});
}

TEST_F(SdkMessageTest, ADrainDeliversOnlyWhatWasQueuedWhenItStarted) {
  const std::string show = R"({"msgType":1011,"name":"onAdShow"})";
  helper_->onAdReward = SDKHelper::TextCallback::Make([this, show](std::string) {
    delivered_.calls.push_back("reward");
    // Queues a new advert while the queue is being drained. Were it delivered in the same drain, a
    // callback that always sends another message would keep the frame from ending.
    helper_->ReceiveMessage(show);
  });
  Send(R"({"msgType":1011,"name":"onAdReward"})");
  sdk_.Step();
  EXPECT_EQ(delivered_.calls, std::vector<std::string>{"reward"});
  sdk_.Step();
  EXPECT_EQ(delivered_.calls, (std::vector<std::string>{"reward", "show " + show}));
}

TEST_F(SdkMessageTest, MessagesFromAnotherThreadAreDeliveredInTheNextFrameInArrivalOrder) {
  const std::vector<std::string> messages{R"({"msgType":1011,"name":"onAdReward"})", R"({"msgType":2})",
                                          R"({"msgType":1011,"name":"onAdShow"})"};
  // Joined at once, so all three messages have been handed over before the checks.
  std::jthread([&] {
    for (const auto& msg : messages) {
      helper_->ReceiveMessage(msg);
    }
  }).join();
  EXPECT_TRUE(delivered_.calls.empty());
  sdk_.Step();
  // From another thread the ordinary message waits as well, and keeps its place between the two
  // adverts instead of overtaking them.
  EXPECT_EQ(delivered_.calls, (std::vector<std::string>{"reward " + messages[0], "message " + messages[1],
                                                        "show " + messages[2]}));
}

}  // namespace
}  // namespace sdk_test
