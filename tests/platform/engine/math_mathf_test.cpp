/*
 * Checks the scalar helpers: clamping, interpolation, angles, wrapping, smoothing, comparison and
 * rounding. Tables carry the ordinary values together with the degenerate ones, such as zero
 * lengths, equal end points, negative steps, infinity and NaN, where a plain formula would divide
 * by zero or overflow. SmoothDamp is the one with state: the caller keeps the velocity and passes
 * it back in each frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/mathf.hpp"

namespace engine_test {
namespace {

using engine::Mathf;

TEST(MathfTest, ClampLerpAndInverseLerp) {
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-2.5f, -1.0f, 1.0f), -1.0f);
  EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
  EXPECT_EQ(Mathf::Clamp01(7.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 0.3f), 13.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(10, 20, 1.5f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(10, 20, 1.5f), 25.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 13), 0.3f);
  // Reversed end points work too: (13 - 20) / (10 - 20) = 0.7.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(20, 10, 13), 0.7f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
  // Equal end points would give 0 / 0; the defined answer is 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::kDeg2Rad * 180.0f, 3.14159265f);
  EXPECT_FLOAT_EQ(Mathf::kRad2Deg * Mathf::kPi, 180.0f);
}

// A step longer than the distance lands on the target, as from 9 to 10 by 3. A negative step moves
// away from it, as 0 to 10 by -3 gives -3, except that a value already at its target stays there.
TEST(MathfTest, MoveTowards) {
  struct Case {
    float current, target, max_delta, expected;
  };
  for (const Case& c :
       {Case{0, 10, 3, 3}, Case{0, -10, 3, -3}, Case{9, 10, 3, 10}, Case{0, 10, -3, -3}, Case{5, 5, -1, 5}}) {
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.max_delta), c.expected)
        << c.current << " to " << c.target << " by " << c.max_delta;
  }
}

// Differences fall in the range above -180 up to and including 180: 10 to 350 is 340, or -20 the
// short way, and a half turn comes out as +180 in either direction.
TEST(MathfTest, AnglesTakeTheShortWayRound) {
  struct Case {
    float a, b, delta;
  };
  for (const Case& c : {Case{10, 350, -20}, Case{350, 10, 20}, Case{0, 180, 180}, Case{0, -180, 180},
                        Case{1080, 90, 90}, Case{-725, 5, 10}, Case{0, 181, -179}}) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.delta, 1e-3f) << c.a << " to " << c.b;
  }
  // Results are not wrapped back: halfway from 350 to 10 is 350 + 20 / 2 = 360.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.25f), 5.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 2.0f), -10.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 20, 10), 360.0f);
  // When the step covers the distance, the target is returned as given, 20 and not 380.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 20, 100), 20.0f);
}

// PingPong runs up and back down over twice the length: 4 with length 3 is one past the turn and
// gives 2. Negative input wraps upwards, so Repeat(-1, 3) is 2.
TEST(MathfTest, RepeatAndPingPong) {
  struct Case {
    float t, length, repeat, ping_pong;
  };
  for (const Case& c : {Case{0, 3, 0, 0}, Case{2, 3, 2, 2}, Case{4, 3, 1, 2}, Case{7.5f, 3, 1.5f, 1.5f},
                        Case{-1, 3, 2, 1}, Case{-4, 3, 2, 2}, Case{6, 3, 0, 0}}) {
    EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f) << c.t;
    EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.ping_pong, 1e-5f) << c.t;
  }
  // Nothing to wrap into: 0, not NaN.
  EXPECT_EQ(Mathf::Repeat(5, 0), 0.0f);
  EXPECT_EQ(Mathf::Repeat(5, -2), 0.0f);
  EXPECT_EQ(Mathf::PingPong(5, 0), 0.0f);
}

TEST(MathfTest, SmoothDampApproachesWithoutOvershooting) {
  float value = 0.0f;
  float velocity = 0.0f;
  float previous = value;
  for (int frame = 0; frame < 120; ++frame) {
    // The call updates velocity, which carries the motion into the next frame. Over 120 frames,
    // two seconds, the value may neither step back nor pass 10.
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::kInfinity, 1.0f / 60);
    EXPECT_GE(value, previous);
    EXPECT_LE(value, 10.0f);
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 0.05f);

  // The speed limit holds.
  velocity = 0.0f;
  float limited = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    float next = Mathf::SmoothDamp(limited, 100.0f, velocity, 0.1f, 5.0f, 1.0f / 60);
    // A limit of 5 units a second allows 5 / 60 in one frame; the small extra absorbs rounding.
    EXPECT_LE(next - limited, 5.0f / 60 + 1e-4f);
    limited = next;
  }

  // No time passing moves nothing and leaves the velocity usable.
  velocity = 2.0f;
  EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.3f, Mathf::kInfinity, 0.0f), 3.0f);
  EXPECT_EQ(velocity, 2.0f);
  // A negative time step also leaves the value where it was.
  EXPECT_EQ(Mathf::SmoothDamp(1.0f, 3.0f, velocity, 0.3f, Mathf::kInfinity, -1.0f), 1.0f);
}

// The tolerance grows with the operands: a gap of 0.5 passes at a million, while 0.00001 fails at
// 1. Near zero it shrinks to almost nothing, so 1e-30 differs from 0. Sign counts 0 as positive.
TEST(MathfTest, ApproximatelyAndSign) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(2.0f), 1.0f);
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values beyond int stop at its
// limits and NaN gives 0, since casting such floats directly is undefined behaviour.
TEST(MathfTest, RoundingToIntegers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int max = std::numeric_limits<int>::max();
  const int min = std::numeric_limits<int>::min();
  struct Case {
    float value;
    int round, floor, ceil;
  };
  for (const Case& c :
       {Case{2.5f, 2, 2, 3}, Case{3.5f, 4, 3, 4}, Case{-2.5f, -2, -3, -2}, Case{-0.4f, 0, -1, 0},
        Case{7.0f, 7, 7, 7}, Case{1e20f, max, max, max}, Case{-1e20f, min, min, min},
        Case{Mathf::kInfinity, max, max, max}, Case{nan, 0, 0, 0}}) {
    EXPECT_EQ(Mathf::RoundToInt(c.value), c.round) << c.value;
    EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor) << c.value;
    EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil) << c.value;
  }
  EXPECT_EQ(Mathf::Round(0.5f), 0.0f);
  EXPECT_EQ(Mathf::Floor(-0.5f), -1.0f);
  EXPECT_EQ(Mathf::Ceil(0.1f), 1.0f);
}

}  // namespace
}  // namespace engine_test
