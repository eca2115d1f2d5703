/*
 * Pins down the byte layout of script bundles, with bundles made by Write and with byte lists
 * spelled out by hand. An entry is a name length in groups of seven bits, the name, a data length
 * of four bytes with the lowest first, and the data. Read fills a table owned by the test as it
 * goes, so the entries stored before an error can still be looked at after the throw.
 */
#include "lua_host/script_bundle.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/bytes.hpp"

namespace brem_test {
namespace {

using base::Bytes;

// Taking ints lets 0xff and 'a' stand in one list without narrowing errors; each value is cut to
// its low eight bits.
Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

Bytes Text(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(ScriptBundleTest, WriteThenReadGivesTheEntries) {
  // The name has 4 + 200 + 4 = 208 bytes, more than the 127 that fit one group of seven bits, so
  // its length takes the bytes 0xd0 0x01.
  const std::string long_name = "Lua/" + std::string(200, 'x') + ".lua";  // two length groups
  const Bytes bundle = Brem::ScriptBundle::Write({{"Lua/game_lua/brem_lua/main.lua", Text("print(1)")},
                                                  {long_name, Text("return 2")},
                                                  {"Lua/empty.lua", {}}});
  Brem::ScriptBundle::Table table;
  Brem::ScriptBundle::Read(bundle, table);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(*table.at("Lua/game_lua/brem_lua/main.lua"), Text("print(1)"));
  EXPECT_EQ(*table.at(long_name), Text("return 2"));
  // An entry without data keeps its name but holds a null pointer, so users of the table must test
  // the pointer before reading through it.
  EXPECT_EQ(table.at("Lua/empty.lua"), nullptr);
}

TEST(ScriptBundleTest, ZeroBytesGiveAnEmptyTable) {
  Brem::ScriptBundle::Table table;
  Brem::ScriptBundle::Read({}, table);
  EXPECT_TRUE(table.empty());
}

TEST(ScriptBundleTest, NegativeLengthStoresNoBytesAndReadsOn) {
  // Four 0xff bytes are -1 as a signed 32-bit length. No data is skipped for it, so b's entry
  // starts right after them.
  const Bytes bundle = Cat({B({1, 'a', 0xff, 0xff, 0xff, 0xff}), B({1, 'b', 1, 0, 0, 0, 'z'})});
  Brem::ScriptBundle::Table table;
  Brem::ScriptBundle::Read(bundle, table);
  EXPECT_EQ(table.at("a"), nullptr);
  EXPECT_EQ(*table.at("b"), B({'z'}));
}

TEST(ScriptBundleTest, DataCutOffKeepsTheBytesThatRemain) {
  Brem::ScriptBundle::Table table;
  // The length promises 10 bytes and 2 follow. Short data is accepted, while a name or a length
  // that is cut off throws, as the damaged cases below show.
  Brem::ScriptBundle::Read(B({1, 'a', 10, 0, 0, 0, 'x', 'y'}), table);
  EXPECT_EQ(*table.at("a"), B({'x', 'y'}));
}

// The bytes are put behind one good entry named "a", and what becomes the name of the test.
struct Damaged {
  const char* what;
  Bytes bytes;
  std::size_t entries_kept;
};

class DamagedBundleTest : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedBundleTest, RaisesAndKeepsTheEntriesReadBefore) {
  const Bytes good = B({1, 'a', 1, 0, 0, 0, 'x'});
  Brem::ScriptBundle::Table table;
  EXPECT_THROW(Brem::ScriptBundle::Read(Cat({good, GetParam().bytes}), table), std::runtime_error);
  EXPECT_EQ(table.size(), GetParam().entries_kept);
  // In the duplicate case this also shows that the first "a" keeps its data and is not replaced by
  // the empty second one.
  EXPECT_EQ(*table.at("a"), B({'x'}));
}

// Four 0xff groups give 28 set bits. A fifth group of 0x07 adds three more, which makes 2^31 - 1,
// while 0x7f adds seven and passes 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedBundleTest,
    testing::Values(Damaged{"duplicate name", B({1, 'a', 0, 0, 0, 0}), 1},
                    Damaged{"name cut off", B({5, 'a', 'b'}), 1},
                    Damaged{"length group cut off", B({0x80}), 1},
                    Damaged{"data length cut off", B({1, 'c', 1, 0}), 1},
                    Damaged{"six length groups", B({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), 1},
                    Damaged{"name length beyond 32 bits", B({0xff, 0xff, 0xff, 0xff, 0x7f}), 1},
                    // 2^31 - 1 on a short buffer: refused without allocating it.
                    Damaged{"huge name length", B({0xff, 0xff, 0xff, 0xff, 0x07, 'a'}), 1}),
    [](const testing::TestParamInfo<Damaged>& param_info) {
      // Test names may hold only letters, digits and underscores, so the blanks of the description
      // are replaced.
      std::string name = param_info.param.what;
      for (char& c : name) {
        if (c == ' ') {
          c = '_';
        }
      }
      return name;
    });

}  // namespace
}  // namespace brem_test
