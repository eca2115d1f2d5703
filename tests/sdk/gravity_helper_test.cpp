/*
 * Checks the analytics helper, which turns event properties from JSON text into a property map and
 * writes one log line per tracked event. Most tests call it directly or from Lua and then compare
 * the captured log records with the expected lines. Others cover the operations that do nothing,
 * the answers about the device and the small key-value store on top of PlayerPrefs. The log is
 * cleared after start-up and again before each case of a table, so that every comparison sees only
 * its own lines.
 */
#include "sdk/gravity_helper.hpp"

#include <gtest/gtest.h>

#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "tests/support/boot_fixture.hpp"

namespace sdk_test {
namespace {

using framework::LogLevel;
using Quorvin::GravityHelper;

// The messages of one level in the order they were logged, so tests can compare order and number
// at once.
std::vector<std::string> Lines(const test_support::LogCapture& log, LogLevel level) {
  std::vector<std::string> lines;
  for (const auto& record : log.Records()) {
    if (record.level == level) {
      lines.push_back(record.message);
    }
  }
  return lines;
}

class GravityHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    // One step lets start-up finish, and the clearing then drops whatever it logged. In the other
    // order, start-up lines would end up in the tests' exact comparisons.
    host_.Step();
    host_.Log().Clear();
  }
  test_support::BootFixture host_{test_support::BootFixture::ScriptsOnly()};
};

TEST_F(GravityHelperTest, ToPropertiesLogsTheEventWithItsPropertiesInOrder) {
  struct Case {
    std::string props;
    std::string event;
    std::string line;
    std::size_t entries;
  };
  // Each property adds ",key:value" after "props:", in the order of the text: z stays before a, so
  // the map may not sort its keys. Strings appear without quotes at the top level, while nested
  // objects and arrays are written as JSON, quotes included.
  const std::vector<Case> cases{
      {R"({"lv":3,"name":"a"})", "level_up", "gravity track event:level_up,props:,lv:3,name:a", 2},
      {R"({"z":1,"a":2})", "order", "gravity track event:order,props:,z:1,a:2", 2},
      {"", "UserSet", "gravity track event:UserSet,props:", 0},
      {R"({"b":true,"f":1.5,"n":null,"o":{"x":"y"},"a":[1,"s"],"t":"中"})", "kinds",
       R"(gravity track event:kinds,props:,b:true,f:1.5,n:null,o:{"x":"y"},a:[1,"s"],t:中)", 6},
  };
  for (const Case& c : cases) {
    // The host is shared by all the cases, so without this the lines of earlier cases would pile
    // up.
    host_.Log().Clear();
    const auto properties = GravityHelper::ToProperties(c.props, c.event);
    EXPECT_EQ(properties.size(), c.entries) << c.props;
    EXPECT_EQ(Lines(host_.Log(), LogLevel::Info), std::vector<std::string>{c.line});
    EXPECT_TRUE(Lines(host_.Log(), LogLevel::Error).empty()) << c.props;
  }
}

TEST_F(GravityHelperTest, TextThatIsNotAJsonObjectIsAParseErrorAndGivesNoProperties) {
  struct Case {
    std::string props;
    std::string reason;
  };
  // Nested deeper than any reader keeps: writing it out would recurse once per level.
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The reasons fall into three kinds: broken syntax, valid JSON that is not an object, and
  // nesting beyond the limit. The column is where reading fails: {"lv": has 6 characters, so the
  // missing value is noticed at column 7, and "not json" goes wrong at its second letter, where
  // null would need a "u".
  const std::vector<Case> cases{{"{\"lv\":", "not valid JSON at line 1, column 7"},
                                {"not json", "not valid JSON at line 1, column 2"},
                                {"[1,2]", "the properties are not a JSON object"},
                                {"3", "the properties are not a JSON object"},
                                {"\"text\"", "the properties are not a JSON object"},
                                {"null", "the properties are not a JSON object"},
                                {deep, "JSON nested deeper than 256 levels"}};
  for (const Case& c : cases) {
    host_.Log().Clear();
    EXPECT_TRUE(GravityHelper::ToProperties(c.props, "ev").empty()) << c.reason;
    EXPECT_EQ(Lines(host_.Log(), LogLevel::Error),
              std::vector<std::string>{"gravity json parse error:" + c.reason + ",json string:" + c.props});
    // A parse error does not stop the tracking: the event line still follows, with nothing after
    // "props:".
    EXPECT_EQ(Lines(host_.Log(), LogLevel::Info), std::vector<std::string>{"gravity track event:ev,props:"});
  }
}

TEST_F(GravityHelperTest, TrackingOperationsNameTheirEvents) {
  // TackAdShow builds its event name from its first two arguments, and the User operations use
  // their own names as the event.
  host_.Env().DoString(R"(
    local G = Quorvin.GravityHelper
    G.TrackEvent("buy", '{"n":1}')
    G.TackAdShow("video", "unit7", "")
    G.UserSet("")
    G.UserSetOnce("")
    G.UserAdd('{"gold":5}')
  )", "=test");
  EXPECT_EQ(Lines(host_.Log(), LogLevel::Info),
            (std::vector<std::string>{"gravity track event:buy,props:,n:1",
                                      "gravity track event:AdType:video,AdUnitId:unit7,props:",
                                      "gravity track event:UserSet,props:", "gravity track event:UserSetOnce,props:",
                                      "gravity track event:UserAdd,props:,gold:5"}));
}

TEST_F(GravityHelperTest, ScriptsGetThePropertiesAsATable) {
  // The joined text checks several conversions at once: lv is 3 and a Lua integer rather than a
  // float, name is "a", and k[2] is 2 because Lua arrays start at 1.
  EXPECT_EQ(host_.Eval<std::string>(R"(
    local t = Quorvin.GravityHelper.ToProperties('{"lv":3,"name":"a","o":{"k":[1,2]}}', "e")
    return t.lv .. math.type(t.lv) .. t.name .. t.o.k[2])"),
            "3integera2");
}

// These calls still have to exist and accept their arguments, since a missing one would raise an
// error in the script.
TEST_F(GravityHelperTest, IgnoredOperationsTakeTheirArgumentsAndLogNothing) {
  host_.Env().DoString(R"(
    local G = Quorvin.GravityHelper
    G.SetSilentPeriod(5) G.SetDryRunModeStatus(true) G.BeforeStartEngine()
    G.StartEngine("secret-access-token", "client", false, "chan")
    G.Initliaze("open", "nick", 3, "chan") G.Logout()
    G.SetSuperProperties('{"a":1}') G.UnsetSuperProperty("a") G.ClearSuperProperties()
    G.Flush() G.Pause() G.Stop() G.SaveOnly() G.Normal() G.CalibrateTime(1700000000000)
    G.ResetClientID("c2") G.BindTAThirdPlatform("ta", "td") G.TencentSDKTrackTest(true)
    G.DryRunModeTest(100, "CNY", "o1", "gem", "card")
    G.TrackNativeAppAdShowEvent("u", "p", "s", "t", "n", 1.5)
    G.TrackPayEvent(100, "CNY", "o1", "gem", "card") G.TrackPayEventToTencent(100)
    G.TrackMPLogin() G.TrackMPRegister() G.UserDelete() G.UserUnset("k")
    G.UserAppend("k", "[1]") G.UserUniqAppend("k", "[1]") G.UserNumberMax("k", 3) G.UserNumberMin("k", 1)
  )", "=test");
  // Looks at records of every level, which also shows that the access token given to StartEngine
  // is not written to the log.
  EXPECT_TRUE(host_.Log().Records().empty());
}

TEST_F(GravityHelperTest, DeviceAnswersComeFromTheEngine) {
  const auto facts = engine::Application::Facts();
  EXPECT_EQ(GravityHelper::GetDeviceID(), facts->device_id);
  EXPECT_EQ(GravityHelper::GetDeviceModel(), facts->device_model);
  EXPECT_EQ(GravityHelper::GetOperatingSystem(), facts->operating_system);
  // The country code is simply the engine's region; unlike YolSystemTool, this helper does not ask
  // the phone first.
  EXPECT_EQ(GravityHelper::GetCountryCode(), facts->region_code);
}

TEST_F(GravityHelperTest, SetStringStoresAndSavesOnlyWhenKeyAndValueAreGiven) {
  GravityHelper::SetString("gravity_key", "first");
  // A call without a value leaves the stored one alone instead of erasing it, so "first" is still
  // there below.
  GravityHelper::SetString("gravity_key", "");
  GravityHelper::SetString("", "orphan");
  EXPECT_EQ(GravityHelper::GetString("gravity_key"), "first");
  EXPECT_EQ(GravityHelper::GetString(""), "");
  EXPECT_EQ(GravityHelper::GetString("missing"), "");
  // A second PlayerPrefs reads the same file afresh, so finding the value proves that SetString
  // saved it and did not just keep it in memory.
  engine::PlayerPrefs reread(engine::PlayerPrefs::Default().File());
  EXPECT_EQ(reread.GetString("gravity_key"), "first");
}

}  // namespace
}  // namespace sdk_test
