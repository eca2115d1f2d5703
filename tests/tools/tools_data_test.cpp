/*
 * Checks the data helpers that turn records, text, lists, dictionaries and enum values into one
 * another. The tests are independent calls with literal input and share no state. They fix the
 * corner cases callers can depend on: byte layout and range checks, trimming and empty pieces,
 * duplicate keys, and which malformed input throws and which is just logged.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_map>

#include "platform/framework/log.hpp"
#include "tools/tools.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
// The values are single bits, so names can be combined: Apple and Plum together make 5.
enum class Fruit { Apple = 1, Pear = 2, Plum = 4 };
}  // namespace brem_test

// A specialization has to be declared in a scope that encloses the base namespace, which is why
// brem_test is closed and reopened around it. It must also come before the first use that needs
// the names.
template <>
struct base::EnumNames<brem_test::Fruit> {
  using Fruit = brem_test::Fruit;
  static constexpr std::pair<std::string_view, Fruit> kValues[] = {
      {"Apple", Fruit::Apple}, {"Pear", Fruit::Pear}, {"Plum", Fruit::Plum}};
};

namespace brem_test {
namespace {

using namespace Brem;

#pragma pack(push, 1)
// Packing removes the padding: 1 + 4 + 2 = 7 bytes, where usual alignment would give 12. The size
// and offset checks below rely on it.
struct Record {
  std::uint8_t kind;
  std::int32_t value;
  std::uint16_t flags;
};
#pragma pack(pop)

TEST(ToolsDataTest, RecordBytesRoundTrip) {
  const Record record{7, -2, 0xBEEF};
  const base::Bytes bytes = Tools::StructToBytes(record);
  ASSERT_EQ(bytes.size(), 7u);
  EXPECT_EQ(bytes[0], 7);
  // Two leading bytes make the read start at offset 2 and put the 32-bit member at an odd offset,
  // so the bytes have to be copied and not read through a cast pointer.
  base::Bytes shifted = {0xAA, 0xBB};
  shifted.insert(shifted.end(), bytes.begin(), bytes.end());
  const Record read = Tools::BytesToStruct<Record>(shifted, 2);
  // Packed members are copied out before comparing (no references to them).
  const int kind = read.kind;
  const std::int32_t value = read.value;
  const std::uint16_t flags = read.flags;
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(value, -2);
  EXPECT_EQ(flags, 0xBEEF);
}

TEST(ToolsDataTest, BytesToStructChecksTheRange) {
  // A 7-byte record fits into 8 bytes at offsets 0 and 1 only. Offset 2 leaves 6 bytes, and for
  // INT64_MAX a check that added the record size to the offset would overflow.
  const base::Bytes bytes(8);
  for (std::int64_t offset :
       {std::int64_t{-1}, std::int64_t{2}, std::int64_t{8}, std::int64_t{9}, INT64_MAX}) {
    EXPECT_THROW(Tools::BytesToStruct<Record>(bytes, offset), std::out_of_range) << offset;
  }
  EXPECT_NO_THROW(Tools::BytesToStruct<Record>(bytes, 1));
}

TEST(ToolsDataTest, StrBytesToArray) {
  // The text becomes UTF-16 code units, whose bytes fill the array from the front; the rest stays
  // zero.
  EXPECT_EQ(Tools::StrBytesToArray<std::uint16_t>("AB", 4), (std::vector<std::uint16_t>{0x41, 0x42, 0, 0}));
  // Two code units share one 32-bit element, low unit first: 0x41 and 0x42 give 0x00420041.
  EXPECT_EQ(Tools::StrBytesToArray<std::int32_t>("AB", 2), (std::vector<std::int32_t>{0x00420041, 0}));
  // The three UTF-8 bytes decode to U+4F60, stored low byte first as 60 4F.
  EXPECT_EQ(Tools::StrBytesToArray<std::uint8_t>("A\xE4\xBD\xA0", 4),
            (std::vector<std::uint8_t>{0x41, 0x00, 0x60, 0x4F}));
  // Each invalid byte becomes the replacement character U+FFFD. The two fill the low half of the
  // 64-bit element and the high half stays zero, so the value is positive.
  EXPECT_EQ(Tools::StrBytesToArray<std::int64_t>("\xFF\xFF", 1), (std::vector<std::int64_t>{0xFFFDFFFD}));
  EXPECT_EQ(Tools::StrBytesToArray<std::int16_t>("", 0), std::vector<std::int16_t>{});
  // Three characters need 6 bytes but two elements hold 4; text that does not fit throws and is
  // not cut.
  EXPECT_THROW(Tools::StrBytesToArray<std::uint16_t>("ABC", 2), std::invalid_argument);
  EXPECT_THROW(Tools::StrBytesToArray<std::uint16_t>("A", -1), std::invalid_argument);
}

TEST(ToolsDataTest, StrBytesToArrayLogsUnsupportedTypes) {
  test_support::LogCapture log;
  // An unsupported element type is logged, not thrown, and the caller still gets an array of the
  // requested length filled with defaults.
  EXPECT_EQ(Tools::StrBytesToArray<float>("A", 1), std::vector<float>{0.0f});
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error,
                            "Unsupport Type Single in StrBytesToArray(), You can custom this."));
  Tools::StrBytesToArray<bool>("", 1);
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "Unsupport Type Boolean in StrBytesToArray()"));
}

TEST(ToolsDataTest, ArraysEqual) {
  const std::vector<int> a = {1, 2, 3};
  const std::vector<int> b = {1, 2, 3};
  const std::vector<int> c = {1, 2, 4};
  const std::vector<int> d = {1, 2};
  EXPECT_TRUE(Tools::ArraysEqual(&a, &a));
  EXPECT_TRUE(Tools::ArraysEqual(&a, &b));
  EXPECT_FALSE(Tools::ArraysEqual(&a, &c));
  EXPECT_FALSE(Tools::ArraysEqual(&a, &d));
  // The arguments are pointers, so a missing array is a valid input: it equals another missing one
  // but no existing one.
  EXPECT_FALSE(Tools::ArraysEqual<int>(&a, nullptr));
  EXPECT_TRUE(Tools::ArraysEqual<int>(nullptr, nullptr));
}

TEST(ToolsDataTest, Split) {
  // Pieces are trimmed and empty ones dropped, so a doubled or trailing separator adds no element.
  EXPECT_EQ(Tools::Split<int>("1| 2 ||3|"), (std::vector<int>{1, 2, 3}));
  // Each character of the second argument is a separator by itself, not part of one longer
  // separator.
  EXPECT_EQ(Tools::Split<int>("1,2;3", ",;"), (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(Tools::Split<int>("1,2|3", ","), std::invalid_argument);
  // The bytes E3 80 80 are U+3000, the ideographic space, which is trimmed like ASCII white space.
  EXPECT_EQ(Tools::Split<std::string>(" a \xE3\x80\x80| b\t"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Tools::Split<int>(""), std::vector<int>{});
  EXPECT_EQ(Tools::Split<double>("1.5|-2e3|+4"), (std::vector<double>{1.5, -2000.0, 4.0}));
  EXPECT_EQ(Tools::Split<bool>("true|False"), (std::vector<bool>{true, false}));
  EXPECT_EQ(Tools::Split<Fruit>("Pear|4"), (std::vector<Fruit>{Fruit::Pear, Fruit::Plum}));
  // Each piece must be an int from end to end; 99999999999 has the right form but does not fit in
  // 32 bits.
  for (const char* bad : {"1|x", "1.5", "2|3a", "99999999999"}) {
    EXPECT_ANY_THROW(Tools::Split<int>(bad)) << bad;
  }
  EXPECT_THROW(Tools::Split<bool>("yes"), std::invalid_argument);
}

TEST(ToolsDataTest, SplitToDict) {
  using Dict = std::map<std::string, std::string>;
  // An entry without exactly one separator keeps its first part as the key and gets an empty
  // value, so "d:e:f" loses both e and f.
  EXPECT_EQ((Tools::SplitToDict<std::string, std::string>("a|b:c|d:e:f")),
            (Dict{{"a", ""}, {"b", "c"}, {"d", ""}}));
  // The entry is trimmed as a whole and its two halves are not, which leaves the spaces next to
  // the colon. The blank entry is dropped.
  EXPECT_EQ((Tools::SplitToDict<std::string, std::string>(" k : v |  ")), (Dict{{"k ", " v"}}));
  // For a repeated key the later value wins.
  EXPECT_EQ((Tools::SplitToDict<int, int>("1:2|1:3")), (std::map<int, int>{{1, 3}}));
  EXPECT_EQ((Tools::SplitToDict<int, int>("1;2,3;4", ',', ';')), (std::map<int, int>{{1, 2}, {3, 4}}));
  // Spaces left around a half do no harm here, since number parsing accepts them.
  EXPECT_EQ((Tools::SplitToDict<int, int>(" 1 : 2 ")), (std::map<int, int>{{1, 2}}));
  EXPECT_TRUE((Tools::SplitToDict<int, int>("")).empty());
  EXPECT_THROW((Tools::SplitToDict<int, int>("x:1")), std::invalid_argument);
  EXPECT_THROW((Tools::SplitToDict<int, int>("1:y")), std::invalid_argument);
}

TEST(ToolsDataTest, DictToSplitStr) {
  // A separator follows each pair, including the last. Split drops empty pieces, so such text can
  // be read back.
  EXPECT_EQ(Tools::DictToSplitStr(std::map<int, int>{{1, 2}, {3, 4}}), "1:2|3:4|");
  EXPECT_EQ(Tools::DictToSplitStr(std::map<std::string, bool>{{"on", true}}, ';', '='), "on=True;");
  // The unordered map is used just for the empty case, because its order of pairs is unspecified.
  EXPECT_EQ(Tools::DictToSplitStr(std::unordered_map<int, int>{}), "");
}

TEST(ToolsDataTest, ToEnum) {
  EXPECT_EQ(Tools::ToEnum<Fruit>("Pear"), Fruit::Pear);
  // Listed names are combined with a bitwise or: 1 | 4 = 5, a value that has no name of its own.
  EXPECT_EQ(Tools::ToEnum<Fruit>("Apple, Plum"), static_cast<Fruit>(5));
  EXPECT_EQ(Tools::ToEnum<Fruit>("2"), Fruit::Pear);
  // Numeric text is accepted even when no enumerator has that value, so a caller that needs a
  // declared one must check the result.
  EXPECT_EQ(Tools::ToEnum<Fruit>("-3"), static_cast<Fruit>(-3));
  // Names are case-sensitive and must be separated by commas, and a trailing comma counts as an
  // empty name.
  for (const char* bad : {"pear", "Banana", "Apple,", "", "Pear Plum"}) {
    EXPECT_THROW(Tools::ToEnum<Fruit>(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace brem_test
