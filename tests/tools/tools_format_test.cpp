/*
 * Pins down the text, number and date helpers with tables of inputs and exact outputs, which a
 * loop runs while naming the failing row. Where a result depends on the present time, FixedClock
 * holds the clock still for the length of the test. Text and Groups turn booleans and match
 * results into strings, so that unlike results fit in one table. Later tests cover the edges:
 * literal separators, invalid UTF-8, calendar limits and exhausted matching.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_capture.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::Tools;
using namespace std::chrono_literals;

// A fixed now, 2024-03-01 12:30:00 UTC, for the clock-reading members.
constexpr double kNowSeconds = 1709296200.0;

// Installs the fixed clock for one scope; the destructor resets it even when a test leaves early.
// Two of these must not overlap, since the first to end would drop the clock for both.
class FixedClock {
 public:
  FixedClock() {
    Tools::SetUtcClock([] { return Tools::DateTimeFromSeconds(kNowSeconds); });
  }
  ~FixedClock() { Tools::SetUtcClock(nullptr); }
};

std::string Text(bool value) {
  return value ? "true" : "false";
}

// Keeps three cases apart: no list at all is "none", a missing entry is none inside the brackets,
// and an empty string would show as ''. A list of "a" and a missing entry gives ['a';none;].
std::string Groups(const std::optional<std::vector<std::optional<std::string>>>& groups) {
  if (!groups) {
    return "none";
  }
  std::string out = "[";
  for (const auto& group : *groups) {
    out += (group ? "'" + *group + "'" : "none") + std::string(";");
  }
  return out + "]";
}

struct Example {
  const char* call;
  // Deferred, so the call runs inside the loop, while the fixed clock is in place.
  std::function<std::string()> actual;
  std::string expected;
};

// Time parts that are zero drop out: 3725 is 3600 + 120 + 5, while 86400 gives just the day.
// Number units begin above their threshold, not at it: 10000 stays as it is and 10001 becomes 1万.
// The rest is cut off, not rounded, as 99999999 shows with 9千万. Sentence case splits and lowers a
// capital only when no capital precedes it, so playerHPMax keeps its PM.
TEST(ToolsFormatTest, EveryDocumentedExample) {
  FixedClock clock;
  const Tools::DateTime now = Tools::DateTimeFromSeconds(kNowSeconds);
  // Match fills the entries in order up to the first group that is empty or took no part; from
  // there on they stay none, which is why (x)?(b) on abc loses its b. Slash pairs are halved in
  // one pass without looking again: four become two, and three also become two. Minute and hour
  // deltas return one part of the distance, so 27 hours ago gives 3. Offsets are in hours: 1500 ms
  // at -1 is 1500 - 3600000 = -3598500.
  const Example examples[] = {
      {"HumanizeTimeString(3725)", [] { return Tools::HumanizeTimeString(3725); }, "1小时2分钟5秒"},
      {"HumanizeTimeString(86400)", [] { return Tools::HumanizeTimeString(86400); }, "1天"},
      {"HumanizeTimeString(90061)", [] { return Tools::HumanizeTimeString(90061); }, "1天1小时1分钟1秒"},
      {"HumanizeTimeString(0)", [] { return Tools::HumanizeTimeString(0); }, ""},
      {"HumanizeTimeString(-61)", [] { return Tools::HumanizeTimeString(-61); }, "-1分钟-1秒"},
      {"HumanizeTimeString(59)", [] { return Tools::HumanizeTimeString(59); }, "59秒"},
      {"HumanizeTimeString(60)", [] { return Tools::HumanizeTimeString(60); }, "1分钟"},
      {"HumanizeTimeString(3600)", [] { return Tools::HumanizeTimeString(3600); }, "1小时"},
      {"HumanizeNumber(10000)", [] { return Tools::HumanizeNumber(10000); }, "10000"},
      {"HumanizeNumber(10001)", [] { return Tools::HumanizeNumber(10001); }, "1万"},
      {"HumanizeNumber(1000000)", [] { return Tools::HumanizeNumber(1000000); }, "100万"},
      {"HumanizeNumber(1000001)", [] { return Tools::HumanizeNumber(1000001); }, "1百万"},
      {"HumanizeNumber(12345678)", [] { return Tools::HumanizeNumber(12345678); }, "1千万"},
      {"HumanizeNumber(99999999)", [] { return Tools::HumanizeNumber(99999999); }, "9千万"},
      {"HumanizeNumber(100000000)", [] { return Tools::HumanizeNumber(100000000); }, "10千万"},
      {"HumanizeNumber(123456789)", [] { return Tools::HumanizeNumber(123456789); }, "1亿"},
      {"HumanizeNumber(-50000)", [] { return Tools::HumanizeNumber(-50000); }, "-50000"},
      {"NumberFormatTo3(1234567)", [] { return Tools::NumberFormatTo3(1234567); }, "1,234,567"},
      {"NumberFormatTo3(-1234567)", [] { return Tools::NumberFormatTo3(-1234567); }, "-1,234,567"},
      {"NumberFormatTo3(0)", [] { return Tools::NumberFormatTo3(0); }, ""},
      {"ToTitleCase(hELLO)", [] { return Tools::ToTitleCase("hELLO"); }, "Hello"},
      {"ToTitleCase(x)", [] { return Tools::ToTitleCase("x"); }, "X"},
      {"ToSentenceCase(HelloWorld)", [] { return Tools::ToSentenceCase("HelloWorld"); }, "hello_world"},
      {"ToSentenceCase(playerHPMax)", [] { return Tools::ToSentenceCase("playerHPMax"); }, "player_hPMax"},
      {"IsNumber(0123)", [] { return Text(Tools::IsNumber("0123")); }, "true"},
      {"IsNumber(Arabic-Indic digits)", [] { return Text(Tools::IsNumber("\u0661\u0662\u0663")); }, "true"},
      {"IsNumber(12 LF)", [] { return Text(Tools::IsNumber("12\n")); }, "true"},
      {"IsNumber(12 LF LF)", [] { return Text(Tools::IsNumber("12\n\n")); }, "false"},
      {"IsNumber(-1)", [] { return Text(Tools::IsNumber("-1")); }, "false"},
      {"IsNumber(1.5)", [] { return Text(Tools::IsNumber("1.5")); }, "false"},
      {"Match(abc, (x)?(b))", [] { return Groups(Tools::Match("abc", "(x)?(b)")); }, "[none;none;]"},
      {"Match(abc, b)", [] { return Groups(Tools::Match("abc", "b")); }, "none"},
      {"Match(id=42, (\\w+)=(\\d+))", [] { return Groups(Tools::Match("id=42", "(\\w+)=(\\d+)")); },
       "['id';'42';]"},
      {"Match(ab, (a)()(b))", [] { return Groups(Tools::Match("ab", "(a)()(b)")); }, "['a';none;none;]"},
      {"Match(xyz, (a)(b))", [] { return Groups(Tools::Match("xyz", "(a)(b)")); }, "[none;none;]"},
      {"IsContains(1,2,,3; empty)", [] { return Text(Tools::IsContains("1,2,,3", "")); }, "true"},
      {"IsContains(1,2,,3; 3)", [] { return Text(Tools::IsContains("1,2,,3", "3")); }, "true"},
      {"IsContains(1,2,,3; 23)", [] { return Text(Tools::IsContains("1,2,,3", "23")); }, "false"},
      {"IsContains(empty; empty)", [] { return Text(Tools::IsContains("", "")); }, "false"},
      {"IsContains(none; 1)", [] { return Text(Tools::IsContains(std::nullopt, "1")); }, "false"},
      {"IsContains(1|2; 2; |)", [] { return Text(Tools::IsContains("1|2", "2", "|")); }, "true"},
      {"FormatToAssetUrl(backslashes)", [] { return Tools::FormatToAssetUrl(" Assets\\UI\\a.png "); },
       "Assets/UI/a.png"},
      {"FormatToAssetUrl(a////b)", [] { return Tools::FormatToAssetUrl("a////b"); }, "a//b"},
      {"FormatToAssetUrl(a//b///c)", [] { return Tools::FormatToAssetUrl("a//b///c"); }, "a/b//c"},
      {"GetDeltaMinutes(2h5m ago)", [now] { return std::to_string(Tools::GetDeltaMinutes(now - 2h - 5min)); },
       "5"},
      {"GetDeltaHours(1d3h ago)", [now] { return std::to_string(Tools::GetDeltaHours(now - 27h)); }, "3"},
      {"GetDeltaHours(3h ahead)", [now] { return std::to_string(Tools::GetDeltaHours(now + 3h)); }, "-3"},
      {"GetDeltaDay(49h ago)", [now] { return std::to_string(Tools::GetDeltaDay(now - 49h)); }, "2"},
      {"GetUtcDay()", [] { return std::to_string(Tools::GetUtcDay()); }, "19783"},
      {"GetUtcSeconds()", [] { return std::to_string(Tools::GetUtcSeconds()); }, "1709296200.000000"},
      {"GetUtcMilliseconds()", [] { return std::to_string(Tools::GetUtcMilliseconds()); },
       "1709296200000.000000"},
      {"GetDateTimeByUtcMilliseconds(0, 8)",
       [] { return std::to_string(Tools::GetUtcSeconds(Tools::GetDateTimeByUtcMilliseconds(0, 8))); },
       "28800.000000"},
      {"GetDateTimeByUtcMilliseconds(1500, -1)",
       [] {
         return std::to_string(Tools::GetUtcMilliseconds(Tools::GetDateTimeByUtcMilliseconds(1500, -1)));
       },
       "-3598500.000000"},
      {"GetDateTimeByUtcSeconds(1.0004)",
       [] { return std::to_string(Tools::GetUtcMilliseconds(Tools::GetDateTimeByUtcSeconds(1.0004))); },
       "1000.000000"},
      {"GetDateTimeByUtcSeconds(1.0006, 1)",
       [] { return std::to_string(Tools::GetUtcMilliseconds(Tools::GetDateTimeByUtcSeconds(1.0006, 1))); },
       "3601001.000000"},
  };
  for (const Example& example : examples) {
    EXPECT_EQ(example.actual(), example.expected) << example.call;
  }
}

// The separator is literal text: only "," groups, and no other text takes on
// a formatter meaning (sign section, decimal point, percent, zero padding).
TEST(ToolsFormatTest, NumberFormatTo3SeparatorsAreLiteralAndTheWholeRangeFormats) {
  struct Case {
    std::int64_t num;
    const char* sp;
    const char* expected;
  };
  // A separator other than "," goes in once, ahead of the last three digits: "0" joins 1234, 0 and
  // 567 into 12340567. That holds for "', " too, which merely contains a comma. The lowest int64
  // is included because its magnitude does not fit in an int64, so a plain negation would
  // overflow.
  const Case cases[] = {
      {1234567, ";", "1234;567"},
      {-1234567, ";", "-1234;567"},
      {1234567, ".", "1234.567"},
      {1234567, "%", "1234%567"},
      {1234567, "0", "12340567"},
      {1234567, " ", "1234 567"},
      {1234567, "", "1234567"},
      {1234567, "##", "1234##567"},
      {999, ";", "999"},
      {-5, ".", "-5"},
      {0, ";", ""},
      {1000, ",", "1,000"},
      {-999, ",", "-999"},
      {1234567, "', ", "1234', 567"},
      {std::numeric_limits<std::int64_t>::min(), ",", "-9,223,372,036,854,775,808"},
      {std::numeric_limits<std::int64_t>::max(), ",", "9,223,372,036,854,775,807"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tools::NumberFormatTo3(c.num, c.sp), c.expected) << c.num << " with '" << c.sp << "'";
  }
}

TEST(ToolsFormatTest, IsContainsSplitsAtOneCharacterOfTheBasicPlane) {
  // The list searched is "a,b", a fullwidth comma and "c". Split at the fullwidth comma, its
  // pieces are "a,b" and "c", so "b" alone is not found. U+FFFD does not occur in the list, which
  // then stays one piece and equals the test value; the row also shows that this character is
  // accepted, although decoders commonly use it to mark bad input.
  const struct {
    const char* name;
    std::string_view sp;
    const char* testValue;
    std::optional<bool> found;  // none: the separator is refused
  } cases[] = {
      {"ASCII comma", ",", "b\uFF0Cc", true},
      {"fullwidth comma", "\uFF0C", "a,b", true},
      {"fullwidth comma, no piece", "\uFF0C", "b", false},
      {"U+FFFD itself", "\uFFFD", "a,b\uFF0Cc", true},
      {"two characters", "ab", "a", std::nullopt},
      {"empty", "", "a", std::nullopt},
      {"invalid byte", "\xFF", "a", std::nullopt},
      {"truncated sequence", "\xEF\xBC", "a", std::nullopt},
      {"surrogate", "\xED\xA0\x80", "a", std::nullopt},
      {"outside the Basic Multilingual Plane", "\U0001F600", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.found) {
      EXPECT_EQ(Tools::IsContains("a,b\uFF0Cc", c.testValue, c.sp), *c.found);
    } else {
      EXPECT_THROW(Tools::IsContains("a,b\uFF0Cc", c.testValue, c.sp), std::invalid_argument);
      // The separator is checked before the missing list can turn the answer into false.
      EXPECT_THROW(Tools::IsContains(std::nullopt, c.testValue, c.sp), std::invalid_argument);
    }
  }
}

TEST(ToolsFormatTest, EmptyWordsAreErrors) {
  EXPECT_THROW(Tools::ToTitleCase(""), std::invalid_argument);
  EXPECT_THROW(Tools::ToSentenceCase(""), std::invalid_argument);
}

TEST(ToolsFormatTest, DateTimesOutsideTheCalendarRaise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The calendar runs from -62135596800000 ms, the start of year 1, to 253402300799999 ms, the
  // last one of year 9999. An offset can cross the end as well: the last millisecond plus one hour
  // is refused although the first argument is in range. NaN has its own rows because it compares
  // false with both limits.
  const std::function<void()> calls[] = {
      [] { Tools::GetDateTimeByUtcMilliseconds(std::numeric_limits<std::int64_t>::max()); },
      [] { Tools::GetDateTimeByUtcMilliseconds(std::numeric_limits<std::int64_t>::min()); },
      [] { Tools::GetDateTimeByUtcMilliseconds(253402300800000); },
      [] { Tools::GetDateTimeByUtcMilliseconds(0, std::numeric_limits<std::int32_t>::max()); },
      [] { Tools::GetDateTimeByUtcMilliseconds(253402300799999, 1); },
      [nan] { Tools::GetDateTimeByUtcSeconds(nan); },
      [inf] { Tools::GetDateTimeByUtcSeconds(inf); },
      [inf] { Tools::GetDateTimeByUtcSeconds(-inf); },
      [] { Tools::GetDateTimeByUtcSeconds(1e300); },
      [nan] { Tools::DateTimeFromSeconds(nan); },
      [] { Tools::DateTimeFromSeconds(-62135596801.0); },
  };
  for (const auto& call : calls) {
    EXPECT_THROW(call(), std::out_of_range);
  }
  // The calendar's two ends still convert.
  EXPECT_EQ(Tools::GetUtcMilliseconds(Tools::GetDateTimeByUtcMilliseconds(-62135596800000)),
            -62135596800000.0);
  // Both ends stay far below 2^53 in size, so the doubles hold them exactly and can be compared
  // for equality.
  EXPECT_EQ(Tools::GetUtcMilliseconds(Tools::GetDateTimeByUtcMilliseconds(253402300799999)),
            253402300799999.0);
}

TEST(ToolsFormatTest, IsNumberWarnsOnNothingAndRefusesInvalidUtf8) {
  test_support::LogCapture log;
  EXPECT_FALSE(Tools::IsNumber(std::nullopt));
  EXPECT_FALSE(Tools::IsNumber(""));
  const auto records = log.Records();
  // Null and empty text warn once each, with the same message.
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) {
    EXPECT_EQ(record.level, framework::LogLevel::Warning);
    EXPECT_EQ(record.message, "传入的值为空！请检查");
  }
  // Without this the two warnings above would be counted below.
  log.Clear();
  EXPECT_FALSE(Tools::IsNumber("12\xff"));
  EXPECT_FALSE(Tools::IsNumber("\xc0\xb1"));  // an overlong "1"
  EXPECT_EQ(log.Count(framework::LogLevel::Warning), 0u);
}

TEST(ToolsFormatTest, MatchNumbersUnnamedGroupsBeforeNamedOnes) {
  // The unnamed v comes first although key opens earlier in the pattern; the named groups follow
  // in pattern order.
  EXPECT_EQ(Groups(Tools::Match("k=v;n", "(?<key>\\w)=(\\w);(?<name>\\w)")), "['v';'k';'n';]");
  EXPECT_EQ(Groups(Tools::Match("abc", "(?<x>a)(b)(?<y>c)")), "['b';'a';'c';]");
}

TEST(ToolsFormatTest, MatchSkipsInvalidUtf8AndReportsFailuresAsErrors) {
  // Bad bytes in the text are passed over on both sides of the match, whereas one in the pattern
  // is an error below.
  EXPECT_EQ(Groups(Tools::Match("\xff\xfe id=7 \xc3", "id=(\\d)")), "['7';]");
  EXPECT_EQ(Groups(Tools::Match("\xe4\xb8\xad\xe6\x96\x87", "(\\p{Han}+)")), "['中文';]");
  EXPECT_THROW(Tools::Match("abc", "(unclosed"), std::invalid_argument);
  EXPECT_THROW(Tools::Match("abc", "(\xff)"), std::invalid_argument);
  // One code unit of a character would leave the match inside it.
  EXPECT_THROW(Tools::Match("\xe4\xb8\xad", "(\\C)"), std::invalid_argument);
  // Forty letters split into a and aa in 165580141 ways, and the final "!" makes them all fail, so
  // the matcher gives up at its limit. The pattern itself is valid, hence runtime_error and not
  // invalid_argument.
  EXPECT_THROW(Tools::Match(std::string(40, 'a') + "!", "^(a|aa)+$"), std::runtime_error);
}

}  // namespace
}  // namespace brem_test
