/*
 * Checks a seedable random source from three sides: the exact sequence a seed gives, the limits
 * and evenness of its integer and float ranges, and the spread of points in a disc, in a ball and
 * on a sphere. The tests with statistical tolerances build their own generator from a fixed seed,
 * so they see the same draws on each run. Unseeded generators and the shared default instance have
 * a test each; the latter reseeds that instance and leaves it so.
 */
#include "platform/engine/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace engine_test {
namespace {

using engine::Random;
using engine::Vector2;
using engine::Vector3;

TEST(RandomTest, SameSeedSameSequence) {
  Random a(12345);
  Random b(12345);
  Random c(12346);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint32_t value = a.NextUInt();
    EXPECT_EQ(value, b.NextUInt());
    differs |= value != c.NextUInt();
  }
  EXPECT_TRUE(differs);

  // By now a has drawn 100 values, so matching a fresh generator shows that InitState drops the
  // earlier state entirely.
  std::uint32_t first = Random(9).NextUInt();
  a.InitState(9);
  EXPECT_EQ(a.NextUInt(), first);
}

TEST(RandomTest, SequenceIsPinnedAcrossBuilds) {
  // Recorded runs replay with their seeds, so the sequence of a seed must never
  // drift. The values are those of xoshiro128** started from two splitmix64
  // outputs of the seed.
  struct Case {
    std::uint64_t seed;
    std::array<std::uint32_t, 4> values;
  };
  for (const Case& c : {Case{0, {3737715805u, 2584255861u, 2876756834u, 3286328325u}},
                        Case{42, {1776835114u, 4165204688u, 17111135u, 2317295270u}}}) {
    Random random(c.seed);
    for (std::uint32_t value : c.values) {
      EXPECT_EQ(random.NextUInt(), value) << "seed " << c.seed;
    }
  }
}

TEST(RandomTest, MachineSeedsDiffer) {
  Random a;
  Random b;
  // Two 32-bit draws fill the separate halves of a 64-bit number, which makes an accidental match
  // between two independent seeds negligible.
  EXPECT_NE(a.NextUInt() ^ (std::uint64_t{a.NextUInt()} << 32),
            b.NextUInt() ^ (std::uint64_t{b.NextUInt()} << 32));
}

TEST(RandomTest, IntegerRangeExcludesTheMaximum) {
  Random random(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    seen.insert(random.Range(-2, 2));
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1}));

  // Reversed bounds: (max, min], still never the second argument.
  seen.clear();
  for (int i = 0; i < 2000; ++i) {
    seen.insert(random.Range(5, 2));
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));

  // Equal bounds are the exception to the excluded maximum: the bound itself comes back.
  EXPECT_EQ(random.Range(7, 7), 7);
  EXPECT_EQ(random.Range(7, 8), 7);

  const int min = std::numeric_limits<int>::min();
  const int max = std::numeric_limits<int>::max();
  // The distance from min to max is 2^32 - 1, so a width computed in int would overflow here.
  for (int i = 0; i < 1000; ++i) {
    int wide = random.Range(min, max);
    EXPECT_LT(wide, max);
    int reversed = random.Range(max, min);
    EXPECT_GT(reversed, min);
  }
}

TEST(RandomTest, IntegerRangeIsUniform) {
  Random random(2);
  std::array<int, 10> counts{};
  for (int i = 0; i < 20000; ++i) {
    ++counts[random.Range(0, 10)];
  }
  // Each bucket expects 2000 hits with a standard deviation of about 42, so the limits lie more
  // than four deviations away.
  for (int count : counts) {
    EXPECT_GT(count, 1800);
    EXPECT_LT(count, 2200);
  }
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
  Random random(3);
  bool low = false;
  bool high = false;
  // Bounds one float step apart: each draw rounds to one of them.
  const float next = std::nextafter(1.0f, 2.0f);
  for (int i = 0; i < 100; ++i) {
    float value = random.Range(1.0f, next);
    EXPECT_TRUE(value == 1.0f || value == next) << value;
    low |= value == 1.0f;
    high |= value == next;
  }
  EXPECT_TRUE(low && high);

  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float value = random.Range(-3.0f, 5.0f);
    EXPECT_GE(value, -3.0f);
    EXPECT_LE(value, 5.0f);
    float reversed = random.Range(5.0f, -3.0f);
    EXPECT_GE(reversed, -3.0f);
    EXPECT_LE(reversed, 5.0f);
    sum += value;
  }
  // The middle of -3 and 5 is 1. The mean of 10000 draws has a standard deviation of about 0.023,
  // well within 0.1.
  EXPECT_NEAR(sum / 10000, 1.0, 0.1);
  EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);

  for (int i = 0; i < 10000; ++i) {
    float value = random.Value();
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
  }
}

TEST(RandomTest, PointsInAndOnTheUnitShapes) {
  Random random(4);
  const int n = 20000;
  int circle_core = 0;
  int ball_core = 0;
  Vector3 sphere_mean;
  for (int i = 0; i < n; ++i) {
    Vector2 disc = random.InsideUnitCircle();
    EXPECT_LE(disc.Magnitude(), 1.0f + 1e-6f);
    circle_core += disc.Magnitude() < 0.5f;

    Vector3 ball = random.InsideUnitSphere();
    EXPECT_LE(ball.Magnitude(), 1.0f + 1e-6f);
    ball_core += ball.Magnitude() < 0.5f;

    Vector3 surface = random.OnUnitSphere();
    EXPECT_NEAR(surface.Magnitude(), 1.0f, 1e-5f);
    // Each point adds its share of the mean, so directions spread evenly cancel out and the sum
    // ends near the zero vector.
    sphere_mean += surface / n;
  }
  // Uniform over area and volume: a quarter of the disc and an eighth of the
  // ball lie within half the radius.
  EXPECT_NEAR(circle_core / static_cast<double>(n), 0.25, 0.02);
  EXPECT_NEAR(ball_core / static_cast<double>(n), 0.125, 0.015);
  EXPECT_LT(sphere_mean.Magnitude(), 0.03f);
}

TEST(RandomTest, DefaultIsOneSeedableInstance) {
  Random& source = Random::Default();
  EXPECT_EQ(&source, &Random::Default());
  source.InitState(77);
  int first = source.Range(0, 1000);
  Random::Default().InitState(77);
  EXPECT_EQ(Random::Default().Range(0, 1000), first);
}

}  // namespace
}  // namespace engine_test
