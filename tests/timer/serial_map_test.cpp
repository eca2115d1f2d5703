/*
 * Tests the map from 32-bit serial numbers to records that the timers build on. Two short tests
 * fix the rules for taken keys and for records taken out of the map, and a long random run
 * compares every result with std::map.
 */
#include "timer/serial_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>

namespace brem_test {
namespace {

using namespace Brem;

struct Record {
  std::int32_t value = 0;
};

// The refused emplace must leave the first record alone: same address, same value, and a size
// still of 1.
TEST(SerialMapTest, EmplaceRefusesATakenKey) {
  SerialMap<Record> map;
  Record* first = map.emplace(5);
  ASSERT_NE(first, nullptr);
  first->value = 50;
  EXPECT_EQ(map.emplace(5), nullptr);
  EXPECT_EQ(map.find(5), first);
  EXPECT_EQ(map.find(5)->value, 50);
  EXPECT_EQ(map.size(), 1u);
}

// A detached record no longer belongs to the map's entries, so even clear must not touch it. After
// recycle the pointer must not be used, as the record may be handed out again.
TEST(SerialMapTest, DetachedRecordStaysValidUntilRecycled) {
  SerialMap<Record> map;
  map.emplace(1)->value = 10;
  Record* detached = map.detach(1);
  ASSERT_NE(detached, nullptr);
  EXPECT_FALSE(map.contains(1));
  map.clear();
  EXPECT_EQ(detached->value, 10);
  map.recycle(detached);
  EXPECT_EQ(map.detach(1), nullptr);
  EXPECT_EQ(map.emplace(2)->value, 0);  // recycled records come back reset
}

// Keys far apart in value but equal in their low bits share home entries, and
// negative and extreme keys are ordinary keys; random operations against a
// reference map cover displacement, growth and removal with back-shifting.
TEST(SerialMapTest, MatchesAReferenceMapUnderRandomOperations) {
  // For example 0, 16, 32, 48 and 64 agree in their low four bits, as do 1, 17 and 1025.
  const std::int32_t keys[] = {0,
                               1,
                               2,
                               3,
                               16,
                               17,
                               32,
                               48,
                               64,
                               1'024,
                               1'025,
                               65'536,
                               -1,
                               -16,
                               std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min()};
  SerialMap<Record> map;
  std::map<std::int32_t, std::int32_t> reference;
  // The fixed seed makes a failure come back on the next run.
  std::mt19937 random(7);
  // Each step shifts one of the 16 keys by 0, 4096 or 8192. With at most 48 different keys,
  // operations often meet a key that is already present. The sum is unsigned because signed
  // overflow would be undefined: the largest key plus 4096 becomes -2147479553.
  for (int step = 0; step < 20'000; ++step) {
    // Wraps past the extremes, like serial numbers do.
    const std::int32_t key = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(keys[random() % std::size(keys)]) + random() % 3 * 4'096);
    switch (random() % 3) {
      case 0: {
        Record* record = map.emplace(key);
        // Emplace must succeed exactly when the reference lacks the key; a refused one leaves both
        // maps as they were.
        ASSERT_EQ(record != nullptr, reference.count(key) == 0) << key;
        if (record != nullptr) {
          record->value = step;
          reference[key] = step;
        }
        break;
      }
      case 1:
        ASSERT_EQ(map.erase(key), reference.erase(key) == 1) << key;
        break;
      default: {
        const Record* record = map.find(key);
        const auto expected = reference.find(key);
        // This has to be an ASSERT, since the value check below reads the reference entry.
        ASSERT_EQ(record != nullptr, expected != reference.end()) << key;
        if (record != nullptr) {
          ASSERT_EQ(record->value, expected->second);
        }
      }
    }
    ASSERT_EQ(map.size(), reference.size());
  }
  // With equal sizes checked after the last step, finding every reference key also proves that the
  // map holds no extra ones.
  for (const auto& [key, value] : reference) {
    ASSERT_NE(map.find(key), nullptr) << key;
    EXPECT_EQ(map.find(key)->value, value);
  }
}

}  // namespace
}  // namespace brem_test
