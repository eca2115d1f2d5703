/*
 * Checks the text formatter from two sides: the text it produces and the error it raises. The
 * table of cases goes through FormatList, which takes a ready span of FormatArg, with one argument
 * per case. The later tests call Format with plain values, covering argument order, malformed
 * texts and specifiers that do not suit their value. Those failures must all surface as
 * FormatError. No state is shared, so the tests can run in any order.
 */
#include "platform/framework/text_format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "tests/support/error_message.hpp"

namespace framework_test {
namespace {

using namespace framework;

// One row of the table. The FormatArg is built implicitly from the literal, so the literal's C++
// type matters: -1 is an int and gives eight hex digits, while std::int8_t{-1} gives two.
struct Case {
  std::string format;
  FormatArg arg;
  std::string expected;
};

class FormatTable : public testing::TestWithParam<Case> {};

TEST_P(FormatTable, FormatsOneArgument) {
  const Case& c = GetParam();
  // The span covers just this one argument, so index 0 is the only one a row may use. The format
  // is streamed so that a failing row can be told apart from its neighbours.
  EXPECT_EQ(FormatList(c.format, std::span(&c.arg, 1)), c.expected) << c.format;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rounding works on the shortest decimal digits, not on the stored binary value. 2.675f is stored
// as about 2.67499995, which would round to 2.67, but its shortest text is 2.675, so F2 gives
// 2.68. Likewise 0.285 under P0 becomes 28.5 and then 29. A result that rounds to zero loses its
// sign: -0.001 under F2 is 0.00.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormatTable,
    testing::Values(
        // Default text of every kind.
        Case{"{0}", 42, "42"}, Case{"{0}", -7, "-7"},
        Case{"{0}", std::uint64_t{18446744073709551615u}, "18446744073709551615"},
        Case{"{0}", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        Case{"{0}", true, "True"}, Case{"{0}", false, "False"}, Case{"{0}", "text", "text"},
        Case{"{0}", 'c', "c"}, Case{"{0}", nullptr, ""},
        // Floats: shortest text that reads back as the same value.
        Case{"{0}", 0.1f, "0.1"}, Case{"{0}", 0.3f, "0.3"}, Case{"{0}", 1.5f, "1.5"},
        Case{"{0}", 100.0f, "100"}, Case{"{0}", 16777216.0f, "16777216"}, Case{"{0}", 1e7f, "1E+07"},
        Case{"{0}", 3.4028235e38f, "3.4028235E+38"}, Case{"{0}", 0.0001f, "0.0001"},
        Case{"{0}", 1e-5f, "1E-05"}, Case{"{0}", -0.0f, "0"}, Case{"{0}", 0.1 + 0.2, "0.30000000000000004"},
        Case{"{0}", 1e15, "1E+15"}, Case{"{0}", 123456789012345.0, "123456789012345"},
        Case{"{0}", 1.7976931348623157e308, "1.7976931348623157E+308"}, Case{"{0}", 5e-324, "5E-324"},
        // NaN and infinity, with and without a specifier.
        Case{"{0}", kNaN, "NaN"}, Case{"{0}", kInf, "Infinity"}, Case{"{0}", -kInf, "-Infinity"},
        Case{"{0:F2}", kNaN, "NaN"}, Case{"{0:P0}", kInf, "Infinity"},
        // D: zero padded integers.
        Case{"{0:D4}", 42, "0042"}, Case{"{0:D4}", -42, "-0042"}, Case{"{0:D2}", 12345, "12345"},
        Case{"{0:d}", 7, "7"},
        // x / X: hexadecimal; negatives as two's complement of their width.
        Case{"{0:x2}", std::uint8_t{10}, "0a"}, Case{"{0:X2}", std::uint8_t{255}, "FF"},
        Case{"{0:x}", -1, "ffffffff"}, Case{"{0:X}", std::int8_t{-1}, "FF"}, Case{"{0:x8}", 255, "000000ff"},
        Case{"{0:X}", std::int64_t{-2}, "FFFFFFFFFFFFFFFE"},
        // F: fixed point, half away from zero on the value's shortest digits.
        Case{"{0:F2}", 3.14159, "3.14"}, Case{"{0:F2}", 2.675f, "2.68"}, Case{"{0:F2}", 0.125, "0.13"},
        Case{"{0:F2}", -0.125, "-0.13"}, Case{"{0:F2}", 1.005f, "1.01"}, Case{"{0:F2}", 0.3f, "0.30"},
        Case{"{0:F2}", 99.999f, "100.00"}, Case{"{0:F2}", 1024.0f / 3.0f, "341.33"},
        Case{"{0:F}", 1.0, "1.00"}, Case{"{0:F0}", 2.5, "3"}, Case{"{0:F2}", -0.001, "0.00"},
        Case{"{0:F2}", 5, "5.00"}, Case{"{0:F3}", 1e-10, "0.000"}, Case{"{0:F8}", 0.3f, "0.30000000"},
        // P: times a hundred, the invariant "n %" with a space.
        Case{"{0:P0}", 0.5f, "50 %"}, Case{"{0:P0}", 0.285, "29 %"}, Case{"{0:P}", 0.12345, "12.35 %"},
        Case{"{0:P0}", 1, "100 %"}, Case{"{0:P1}", -0.5, "-50.0 %"}, Case{"{0:P0}", 0.0, "0 %"},
        Case{"{0:P0}", 12.5, "1,250 %"},
        // N: grouped thousands.
        Case{"{0:N0}", 1234567, "1,234,567"}, Case{"{0:N2}", -1234.5, "-1,234.50"},
        // E and G.
        Case{"{0:E}", 12345.678, "1.234568E+004"}, Case{"{0:e2}", 0.000123, "1.23e-004"},
        Case{"{0:G3}", 12345.0, "1.23E+04"}, Case{"{0:G}", 0.5f, "0.5"},
        // Specifiers do not apply to text or booleans.
        Case{"{0:D4}", "ab", "ab"}, Case{"{0:F2}", true, "True"},
        // Alignment.
        Case{"[{0,5}]", 42, "[   42]"}, Case{"[{0,-5}]", 42, "[42   ]"}, Case{"[{0,6:F1}]", 2.25, "[   2.3]"},
        Case{"[{0,2}]", "long", "[long]"},
        // Literal braces.
        Case{"{{{0}}}", 1, "{1}"}, Case{"{{}}", 1, "{}"}, Case{"no items", 1, "no items"}));

// Items may repeat and come in any order, and a text without items needs no arguments.
TEST(Format, PositionalArguments) {
  EXPECT_EQ(Format("{1}{0}{1}", "a", "b"), "bab");
  EXPECT_EQ(Format("{0}/{1}", "Lua", "main.lua"), "Lua/main.lua");
  EXPECT_EQ(Format("{0}.{1}r({2})", std::string("1.2"), 12, 40), "1.2.12r(40)");
  EXPECT_EQ(Format("plain"), "plain");
}

TEST(Format, DamagedTextsRaise) {
  // One argument is passed below, so "{1}" is well formed but points past the list.
  // "{99999999999}" does not fit a 32-bit index, and "{0,999999}" is a number but too wide an
  // alignment.
  const std::vector<std::string> damaged = {
      "{",    "}",    "{0",      "{0:F2",   "a } b", "{x}",           "{}",
      "{-1}", "{0,}", "{0,abc}", "{0:F2{}", "{1}",   "{99999999999}", "{0,999999}"};
  for (const auto& text : damaged) {
    EXPECT_THROW(Format(text, 1), FormatError) << text;
  }
}

// D and x accept integers only, so a floating value raises instead of being truncated. An unknown
// letter, a digit pattern such as 0.00 and a precision of 100 are refused as well.
TEST(Format, UnsuitableSpecifiersRaise) {
  EXPECT_THROW(Format("{0:D4}", 1.5), FormatError);
  EXPECT_THROW(Format("{0:x2}", 1.5f), FormatError);
  EXPECT_THROW(Format("{0:Q}", 1), FormatError);
  EXPECT_THROW(Format("{0:0.00}", 1.5), FormatError);
  EXPECT_THROW(Format("{0:F100}", 1.5), FormatError);
}

TEST(Format, ErrorNamesTheText) {
  // Index 2 with a single argument forces the error. The search includes the quotes, so the
  // message must carry the whole format text in quoted form.
  const std::string message = test_support::MessageOf<FormatError>([] { Format("Tips {2}", 1); });
  EXPECT_NE(message.find("\"Tips {2}\""), std::string::npos) << message;
}

}  // namespace
}  // namespace framework_test
