// The numeric members of Tools: every listed example value in one table, the
// formation point sets, line intersection, stepping and chance rolls.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using Brem::Tools;
using engine::Vector2;
using engine::Vector3;

// A call and its value: integers, booleans and floats alike, compared as doubles.
struct ValueCase {
  // Both sides go through double, which holds a 32-bit int or a float exactly, so one table can
  // mix result types. A 64-bit value is exact only up to 2^53, which covers the MakeLong row.
  template <class A, class E>
  ValueCase(const char* c, A a, E e)
      : call(c), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* call;
  double actual;
  double expected;
};

// The rows are evaluated while the array is built, before any comparison, so a call that throws
// ends the test without checking the other rows. Calls expected to throw therefore stay out of the
// table.
TEST(ToolsMathTest, ExampleValues) {
  const ValueCase cases[] = {
      {"GetNearestPower2(1)", Tools::GetNearestPower2(1), 1},
      {"GetNearestPower2(5)", Tools::GetNearestPower2(5), 8},
      {"GetNearestPower2(8)", Tools::GetNearestPower2(8), 8},
      {"GetNearestPower2(1000)", Tools::GetNearestPower2(1000), 1024},
      {"GetNearestPower2(1024)", Tools::GetNearestPower2(1024), 1024},
      {"GetNearestPower2(0)", Tools::GetNearestPower2(0), 0},
      {"GetNearestPower2(-5)", Tools::GetNearestPower2(-5), 0},
      // Where a single-precision logarithm first falls short of its input.
      {"GetNearestPower2(2^21 + 1)", Tools::GetNearestPower2((1 << 21) + 1), 1 << 22},
      {"GetNearestPower2(2^30)", Tools::GetNearestPower2(1 << 30), 1 << 30},
      {"CheckPow2(0)", Tools::CheckPow2(0), false},
      {"CheckPow2(6)", Tools::CheckPow2(6), false},
      {"CheckPow2(1)", Tools::CheckPow2(1), true},
      {"CheckPow2(-4)", Tools::CheckPow2(-4), false},
      {"CheckPow2(2^30)", Tools::CheckPow2(1 << 30), true},
      // A 32-bit doubling counter would overflow before passing these.
      {"CheckPow2(2^30 + 1)", Tools::CheckPow2((1 << 30) + 1), false},
      {"CheckPow2(INT_MAX)", Tools::CheckPow2(std::numeric_limits<int>::max()), false},
      {"GetGCD(12, 18)", Tools::GetGCD(12, 18), 6},
      {"GetGCD(0, 7)", Tools::GetGCD(0, 7), 7},
      {"GetGCD(-4, 6)", Tools::GetGCD(-4, 6), 6},
      {"IntLerp(5, 5)", Tools::IntLerp(5, 5), 5},
      {"IntLerp(5, 9)", Tools::IntLerp(5, 9), 6},
      {"IntLerp(5, 1)", Tools::IntLerp(5, 1), 4},
      {"GetNormalizedAngle(-30)", Tools::GetNormalizedAngle(-30), 330},
      {"GetNormalizedAngle(720)", Tools::GetNormalizedAngle(720), 0},
      {"GetNormalizedAngle(370.5)", Tools::GetNormalizedAngle(370.5f), 10.5},
      {"BitRShift(-8, 1)", Tools::BitRShift(-8, 1), -4},
      {"BitLShift(1, 33)", Tools::BitLShift(1, 33), 2},
      {"BitLShift(1, 31)", Tools::BitLShift(1, 31), std::numeric_limits<int>::min()},
      {"BitNot(0)", Tools::BitNot(0), -1},
      {"BitAnd(12, 10)", Tools::BitAnd(12, 10), 8},
      {"BitOr(12, 10)", Tools::BitOr(12, 10), 14},
      {"BitXor(12, 10)", Tools::BitXor(12, 10), 6},
      {"MakeDword(1, 2)", Tools::MakeDword(1, 2), 65538},
      {"HiWord(65538)", Tools::HiWord(65538), 1},
      {"LoWord(65538)", Tools::LoWord(65538), 2},
      {"MakeLong(1, 2)", static_cast<double>(Tools::MakeLong(1, 2)), 4294967298.0},
      {"HiInt(MakeLong(1, 2))", Tools::HiInt(Tools::MakeLong(1, 2)), 1},
      {"LowInt(MakeLong(1, 2))", Tools::LowInt(Tools::MakeLong(1, 2)), 2},
      {"Angle((1, 0), (0, 1))", Tools::Angle({1, 0}, {0, 1}), 90},
      {"Angle((1, 0), (0, -1))", Tools::Angle({1, 0}, {0, -1}), 270},
      {"Angle((2, 0), (3, 3))", Tools::Angle({2, 0}, {3, 3}), 45},
      {"Angle((0, 0), (1, 0))", Tools::Angle({0, 0}, {1, 0}), 0},
      {"AngleSignedInPlane(1, 0, 0, 1)", Tools::AngleSignedInPlane(1, 0, 0, 1), -90},
      {"GetRelativePositionOfEllipse(4, 2, 90).y", Tools::GetRelativePositionOfEllipse(4, 2, 90).y, 2},
      {"GetRelativePositionOfEllipse(4, 2, 0).x", Tools::GetRelativePositionOfEllipse(4, 2, 0).x, 4},
  };
  // The tolerance is for the angle and ellipse rows. Integer and boolean results differ by at
  // least 1 when they differ, so for them 1e-3 amounts to an exact match.
  for (const ValueCase& c : cases) {
    EXPECT_NEAR(c.actual, c.expected, 1e-3) << c.call;
  }
  // The next power above 2^30 is 2^31, which does not fit a 32-bit int, so the call has to throw
  // rather than return a value.
  EXPECT_THROW(Tools::GetNearestPower2((1 << 30) + 1), std::out_of_range);
}

// Undoes the start and the interval so that points can be compared in whole steps: (8, 20, 0) from
// origin (10, 20, 0) with unit 2 becomes (-1, 0, 0). The unit must not be zero.
std::vector<Vector3> Offsets(const std::vector<Vector3>& points, Vector3 origin, float unit) {
  std::vector<Vector3> offsets;
  for (const Vector3& point : points) {
    offsets.push_back((point - origin) / unit);
  }
  return offsets;
}

TEST(ToolsMathTest, FormationsSpreadAroundTheMiddle) {
  struct Case {
    int n;
    std::vector<float> units;  // angles in fAngle, offsets in intervals
  };
  const Case cases[] = {
      {5, {-1, -2, 0, 1, 2}}, {4, {-1.5f, -0.5f, 1.5f, 0.5f}}, {3, {-1, 0, 1}}, {1, {0}}, {0, {}}, {-2, {}},
  };
  const Vector3 start(10, 20, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    // A row across the direction (0, 1, 0): the side axis is (-1, 0, 0).
    std::vector<Vector3> row;
    for (float unit : c.units) {
      // The sign flips because the side axis points to negative x: unit -1 is expected at offset
      // (1, 0, 0).
      row.push_back({-unit, 0, 0});
    }
    EXPECT_EQ(Offsets(Tools::GetParallelPoints(start, {0, 1, 0}, c.n, 2.0f), start, 2.0f), row);
    // A fan of radius 3 about (10, 20, 0) from (1, 0, 0), 10 degrees apart.
    std::vector<Vector3> fan;
    for (float unit : c.units) {
      // 57.29578 is the number of degrees in a radian. Unit 1.5 stands for 15 degrees, or about
      // 0.262 radians.
      const float radians = unit * 10.0f / 57.29578f;
      // Unit 1 lands at about (12.954, 20.521, 0), since 3 cos 10° is 2.954 and 3 sin 10° is
      // 0.521.
      fan.push_back(start + Vector3(std::cos(radians), std::sin(radians), 0) * 3.0f);
    }
    EXPECT_EQ(Tools::GetSmartNpcPoints({1, 0, 0}, c.n, start, 10.0f, 3.0f), fan);
  }
}

// The limit itself is still accepted and limit + 1 is the first count refused, so an off-by-one in
// either direction fails here.
TEST(ToolsMathTest, FormationsRefuseCountsAboveTheLimit) {
  const Vector3 start(10, 20, 0);
  const Vector3 direction(0, 1, 0);
  const int limit = Tools::kMaxFormationPoints;
  EXPECT_EQ(Tools::GetParallelPoints(start, direction, limit, 1.0f).size(), static_cast<std::size_t>(limit));
  EXPECT_EQ(Tools::GetSmartNpcPoints(direction, limit, start, 1.0f, 1.0f).size(),
            static_cast<std::size_t>(limit));
  // The limit must stay below the largest int, or limit + 1 would overflow before the call is
  // made.
  for (const int n : {limit + 1, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    EXPECT_THROW(Tools::GetParallelPoints(start, direction, n, 1.0f), std::out_of_range);
    EXPECT_THROW(Tools::GetSmartNpcPoints(direction, n, start, 1.0f, 1.0f), std::out_of_range);
  }
}

TEST(ToolsMathTest, LinesCrossAsInfiniteLines) {
  // The starting value is one that no call here yields, so an output left unwritten would be
  // noticed.
  Vector2 point(7, 7);
  // The first line is y = x and the second is x + y = 4, which meet at (2, 2).
  EXPECT_TRUE(Tools::LineIntersectionPoint(point, {0, 0}, {1, 1}, {4, 0}, {3, 1}));  // beyond both segments
  EXPECT_EQ(point, Vector2(2, 2));
  EXPECT_FALSE(Tools::LineIntersectionPoint(point, {0, 0}, {1, 1}, {0, 1}, {1, 2}));
  EXPECT_EQ(point, Vector2(0, 0));
  // The previous failure already left (0, 0) here. Without a new starting value the last check
  // would pass even if the call wrote nothing.
  point = {7, 7};
  EXPECT_FALSE(Tools::LineIntersectionPoint(point, {1, 1}, {1, 1}, {0, 1}, {1, 2}));  // a point is no line
  EXPECT_EQ(point, Vector2(0, 0));
}

TEST(ToolsMathTest, SteppingMovesByTheStepAndTurnsByRadians) {
  // Declared before the world so that it is destroyed after it.
  test_support::ScopedProcessSettings settings;
  engine::World world;
  engine::Transform& transform = world.CreateGameObject("Walker").GetTransform();
  EXPECT_FALSE(Tools::MoveTowards(transform, 1.0f, 3, 0, 0));
  EXPECT_EQ(transform.Position(), Vector3(1, 0, 0));
  // Only 2 units remain and the step is 5, so the move stops on the target instead of passing it.
  EXPECT_TRUE(Tools::MoveTowards(transform, 5.0f, 3, 0, 0));
  EXPECT_EQ(transform.Position(), Vector3(3, 0, 0));
  EXPECT_TRUE(Tools::MoveTowards(transform, 0.5f, 3.4f, 0, 0, 0.5f));  // within the precision

  // Forward (0, 0, 1) toward (1, 0, 0): a quarter turn is pi/2 radians.
  EXPECT_FALSE(Tools::ForwardTowards(transform, 0.7853982f, 1, 0, 0));
  // 0.7853982 is pi/4, so the first call covers half of the quarter turn and the second one
  // completes it.
  EXPECT_NEAR(transform.Forward().x, std::sqrt(0.5f), 1e-5f);
  EXPECT_TRUE(Tools::ForwardTowards(transform, 0.7853982f, 1, 0, 0));
  EXPECT_FALSE(Tools::ForwardTowards(transform, 1.0f, 2, 0, 0));  // never within reach of a longer target

  // This variant takes plain coordinates and returns the new position through the last three
  // arguments, with no transform involved.
  float fx = 0, fy = 0, fz = 0;
  EXPECT_FALSE(Tools::V3_MoveTowards(0, 0, 0, 3.0f, 0, 0, 10, fx, fy, fz));
  EXPECT_EQ(Vector3(fx, fy, fz), Vector3(0, 0, 3));
  // From z = 9 only 1 unit is left, so a step of 3 is cut to land on 10.
  EXPECT_TRUE(Tools::V3_MoveTowards(0, 0, 9, 3.0f, 0, 0, 10, fx, fy, fz));
  EXPECT_EQ(Vector3(fx, fy, fz), Vector3(0, 0, 10));

  transform.SetPosition({2, 0, 0});
  Tools::RotateUpAround(transform, 0, 0, 0, 90);
  EXPECT_EQ(transform.Position(), Vector3(0, 0, -2));
  // The object stands at (0, 0, -2) after the turn, so a target at z = 5 lies straight along
  // positive z.
  Tools::LookAt(transform, 0, 0, 5);
  EXPECT_EQ(transform.Forward(), Vector3(0, 0, 1));
}

TEST(ToolsMathTest, ChanceRollsAtTheirBounds) {
  // One call could pass by luck. If a bound were wrong for one roll in a hundred, 200 rolls would
  // show it about 87% of the time.
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(Tools::Probability(100.0f));
    EXPECT_FALSE(Tools::Probability(std::uint8_t{0}));
    EXPECT_TRUE(Tools::Probability(std::uint8_t{100}));
    EXPECT_FALSE(Tools::Probability(-0.5f));
  }
  // An empty list yields a default-built element rather than an error, and a list of one leaves
  // the random pick no choice.
  EXPECT_EQ(Tools::GetRandomItemFromList(std::vector<int>{}), 0);
  EXPECT_EQ(Tools::GetRandomItemFromList(std::vector<std::string>{"only"}), "only");
}

}  // namespace
}  // namespace brem_test
