/*
 * Calls the text, number and date functions of Brem.Tools from Lua and checks what crosses the
 * border: missing values become nil, date-times become seconds, and C++ exceptions become Lua
 * errors. The fixture fixes the clock for its lifetime and loads the exports into a script host.
 * The tests evaluate short scripts there and compare the converted result, or look for a piece of
 * the error text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/script_host.hpp"
#include "tools/lua_exports.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using testing::HasSubstr;

class ToolsFormatExportsTest : public testing::Test {
 protected:
  ToolsFormatExportsTest() {
    // The half second shows that fractions survive the way into Lua.
    Brem::Tools::SetUtcClock([] { return Brem::Tools::DateTimeFromSeconds(1709296200.5); });
  }
  // The clock is set through a static call and would outlast the fixture, so it is reset here.
  ~ToolsFormatExportsTest() override { Brem::Tools::SetUtcClock(nullptr); }

  test_support::ScriptHost host_{Brem::RegisterToolsExports};
};

TEST_F(ToolsFormatExportsTest, MatchKeepsTheLengthWithNoneEntries) {
  // Entries count from 0 and unnamed groups come first, so n holds "ab" before the named "42". A
  // pattern without groups yields nil instead of a list.
  EXPECT_EQ(host_.Eval<std::string>(R"lua(
    local m = Brem.Tools.Match("abc", "(x)?(b)")
    local n = Brem.Tools.Match("42=ab", "(?<v>\\d+)=(\\w+)")
    return m.Count .. tostring(m[0]) .. tostring(m[1]) .. " " .. n.Count .. n[0] .. n[1] .. " " ..
           tostring(Brem.Tools.Match("abc", "b")))lua"),
            "2nilnil 2ab42 nil");
}

TEST_F(ToolsFormatExportsTest, DateTimesCrossAsSecondsSince1970) {
  EXPECT_EQ(host_.Eval<double>("return Brem.Tools.GetDateTimeByUtcMilliseconds(0, 8)"), 28800.0);
  EXPECT_EQ(host_.Eval<double>("return Brem.Tools.GetDateTimeByUtcSeconds(1.0006)"), 1.001);
  EXPECT_EQ(host_.Eval<double>("return Brem.Tools.GetUtcSeconds()"), 1709296200.5);
  EXPECT_EQ(host_.Eval<double>("return Brem.Tools.GetUtcMilliseconds(2.5)"), 2500.0);
  // 7500 seconds are 2 hours 5 minutes, and only the minutes part is returned.
  EXPECT_EQ(host_.Eval<int>("return Brem.Tools.GetDeltaMinutes(Brem.Tools.GetUtcSeconds() - 7500)"), 5);
  EXPECT_EQ(host_.Eval<int>("return Brem.Tools.GetUtcDay()"), 19783);
}

TEST_F(ToolsFormatExportsTest, DefaultsAndNoneArguments) {
  EXPECT_EQ(host_.Eval<std::string>("return Brem.Tools.NumberFormatTo3(1234567)"), "1,234,567");
  EXPECT_EQ(host_.Eval<std::string>("return Brem.Tools.NumberFormatTo3(1234567, ' ')"), "1234 567");
  EXPECT_FALSE(host_.Eval<bool>("return Brem.Tools.IsNumber(nil)"));
  EXPECT_TRUE(host_.Eval<bool>("return Brem.Tools.IsContains('1,2,,3', '')"));
  EXPECT_TRUE(host_.Eval<bool>("return Brem.Tools.IsContains('1|2', '2', '|')"));
  EXPECT_TRUE(host_.Eval<bool>("return Brem.Tools.IsContains('1\uFF0C2', '2', '\uFF0C')"));
  EXPECT_FALSE(host_.Eval<bool>("return Brem.Tools.IsContains(nil, '2')"));
  EXPECT_FALSE(host_.Eval<bool>("return Brem.Tools.IsContains('1,,2', nil)"));
  EXPECT_EQ(host_.Eval<std::string>(
                "return Brem.Tools.HumanizeNumber(123456789) .. Brem.Tools.HumanizeTimeString(61)"),
            "1亿1分钟1秒");
}

TEST_F(ToolsFormatExportsTest, FailuresAreLuaErrors) {
  // The doubled backslash leaves the escape for Lua, which makes one invalid byte of it. The last
  // row has no value to look for, yet its separator is still checked.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"Brem.Tools.ToTitleCase('')", "empty"},
      {"Brem.Tools.ToSentenceCase('')", "empty"},
      {"Brem.Tools.GetDateTimeByUtcSeconds(0/0)", "outside the years"},
      {"Brem.Tools.GetDateTimeByUtcMilliseconds(math.maxinteger)", "outside the years"},
      {"Brem.Tools.GetDeltaDay(1e300)", "outside the years"},
      {"Brem.Tools.Match('abc', '(')", "bad pattern"},
      {"Brem.Tools.Match(string.rep('a', 40) .. '!', '^(a|aa)+$')", "limit"},
      {"Brem.Tools.IsContains('1,2', '2', ',,')", "one character"},
      {"Brem.Tools.IsContains('1,2', '2', '\\xff')", "one character"},
      {"Brem.Tools.IsContains('1,2', nil, '\U0001F600')", "one character"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(host_.ErrorOf(c.call), HasSubstr(c.message)) << c.call;
  }
}

}  // namespace
}  // namespace brem_test
