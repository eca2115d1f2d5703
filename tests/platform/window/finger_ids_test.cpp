// Touch ids as the UI core pins them: from 0, the smallest free one for
// each finger that lands, kept while it is down.

#include "platform/window/finger_ids.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace window_test {
namespace {

TEST(FingerIdsTest, LandingFingersTakeTheSmallestFreeIdFromZeroAndKeepItUntilTheyLift) {
  struct Step {
    const char* what;
    bool lift;
    std::int64_t device_finger;
    int id;
  };
  // Device ids are large and arbitrary, as touch screens give them.
  const Step steps[] = {
      {"the first finger", false, 9001, 0},
      {"a second finger", false, 77, 1},
      {"the first finger moving", false, 9001, 0},
      {"a third finger", false, -5, 2},
      {"the first finger lifting", true, 9001, 0},
      {"a new finger takes the freed id", false, 4242, 0},
      {"the second finger keeps its id", false, 77, 1},
      {"the second finger lifting", true, 77, 1},
      {"the third finger keeps its id", false, -5, 2},
      {"then the next new finger takes 1", false, 12, 1},
      {"a finger lifting that was never down", true, 31337, 3},
      {"whose id is free again", false, 8, 3},
  };
  window::FingerIds ids;
  for (const Step& step : steps) {
    EXPECT_EQ(step.lift ? ids.Lift(step.device_finger) : ids.Of(step.device_finger), step.id) << step.what;
  }
}

}  // namespace
}  // namespace window_test
