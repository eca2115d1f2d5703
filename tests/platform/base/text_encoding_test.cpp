/*
 * Pins down how text moves between UTF-8, ASCII and UTF-16, and which characters trimming removes.
 * Inputs are spelled as raw bytes so that malformed sequences can be written too. Bad input never
 * raises an error here: it becomes a replacement character or a question mark.
 */
#include "platform/base/text_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/base/unicode_text.hpp"

namespace base_test {
namespace {

using namespace base;

TEST(TextEncodingTest, StrictUtf8DecodingReplacesOneByteOfEveryBadSequence) {
  struct Case {
    std::string_view text;
    char32_t code_point;
    // Bytes used up by the code point. A bad sequence uses one whatever its size, so a caller can
    // go on at the very next byte.
    std::size_t length;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE4\xBD\xA0", 0x4F60, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xC0\xAF", kReplacementCharacter, 1},          // overlong
      {"\xE0\x80\xAF", kReplacementCharacter, 1},      // overlong
      {"\xED\xA0\x80", kReplacementCharacter, 1},      // surrogate
      {"\xF4\x90\x80\x80", kReplacementCharacter, 1},  // beyond U+10FFFF
      {"\xE4\xBD", kReplacementCharacter, 1},          // cut off
      {"\x80", kReplacementCharacter, 1},              // continuation without lead
  };
  for (const Case& c : cases) {
    const DecodedCodePoint decoded = DecodeUtf8At(c.text, 0);
    EXPECT_EQ(decoded.code_point, c.code_point) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(std::string(c.text));
  }
}

TEST(TextEncodingTest, AsciiAndUtf16Forms) {
  // The two bytes of a well-formed character give one question mark, not two.
  EXPECT_EQ(AsciiBytes("a\xC3\xA9z\xFF"), (Bytes{'a', '?', 'z', '?'}));
  EXPECT_EQ(AsciiText(Bytes{'o', 0x80, 'k'}), "o?k");
  // U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits give 0xD83D and
  // lower ten bits 0xDE00, each written low byte first.
  EXPECT_EQ(Utf16LeBytes("A\xE4\xBD\xA0\xF0\x9F\x98\x80"),
            (Bytes{0x41, 0x00, 0x60, 0x4F, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(Utf16LeBytes("\xFF"), (Bytes{0xFD, 0xFF}));
}

TEST(TextEncodingTest, TrimWhiteSpaceKnowsUnicodeSpaces) {
  // U+3000, U+00A0 and U+202F go from the ends along with the blanks and the tab; the space
  // between a and b stays.
  EXPECT_EQ(TrimWhiteSpace("\xE3\x80\x80 \t a b \xC2\xA0\xE2\x80\xAF"), "a b");
  EXPECT_EQ(TrimWhiteSpace("\xE2\x80\x8B"
                           "x"),
            "\xE2\x80\x8B"
            "x");  // a zero-width space is not white space
  EXPECT_EQ(TrimWhiteSpace(" \n "), "");
}

}  // namespace
}  // namespace base_test
