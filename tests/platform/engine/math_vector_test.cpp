/*
 * Checks the arithmetic of the 2D, 3D and 4D vector types against results worked out by hand.
 * Vectors are compared with their own tolerant equality, so the first test pins how wide that
 * tolerance is and the later ones rely on it. Scalars use GoogleTest's float comparisons, with an
 * explicit margin for angles. Tests with many similar inputs loop over a local table and print the
 * inputs on failure. No state is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/engine/mathf.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine_test {
namespace {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The limit lies between the two near misses: a difference of about 0.000005 in one component
// still counts as equal, one of about 0.00002 does not. Widening or narrowing it changes what
// every vector comparison below accepts.
TEST(MathVector3Test, EqualityAllowsTheDocumentedTolerance) {
  Vector3 v(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(v, Vector3(1.0f, 2.0f, 3.000005f));
  EXPECT_NE(v, Vector3(1.0f, 2.0f, 3.00002f));
  // Tenths have no exact binary form, so the products may be off by a rounding error that equality
  // must absorb.
  EXPECT_EQ(Vector3(0.1f, 0.2f, 0.3f) * 10.0f, Vector3(1.0f, 2.0f, 3.0f));
}

// Swapping the operands flips the sign: Right x Up is Forward, Up x Right is Back. A vector
// crossed with itself gives zero, as parallel vectors span no plane.
TEST(MathVector3Test, CrossFollowsTheLeftHandedAxes) {
  struct Case {
    Vector3 a, b, expected;
  };
  for (const Case& c : {Case{Vector3::Right(), Vector3::Up(), Vector3::Forward()},
                        Case{Vector3::Up(), Vector3::Forward(), Vector3::Right()},
                        Case{Vector3::Forward(), Vector3::Right(), Vector3::Up()},
                        Case{Vector3::Up(), Vector3::Right(), Vector3::Back()},
                        Case{{1, 2, 3}, {1, 2, 3}, Vector3::Zero()}}) {
    EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected) << c.a << " x " << c.b;
  }
}

TEST(MathVector3Test, MagnitudeAndNormalization) {
  Vector3 v(3.0f, 4.0f, 12.0f);
  // 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_FLOAT_EQ(v.Magnitude(), 13.0f);
  EXPECT_FLOAT_EQ(v.SqrMagnitude(), 169.0f);
  EXPECT_EQ(v.Normalized(), Vector3(3.0f / 13, 4.0f / 13, 12.0f / 13));
  // Too short to have a direction: zero rather than a blown-up vector.
  EXPECT_EQ(Vector3(1e-6f, 0.0f, 0.0f).Normalized(), Vector3::Zero());
  // The zero vector must not divide by its own length, which would give NaN components.
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  Vector3 w(0.0f, -5.0f, 0.0f);
  // Normalize changes the vector in place, while Normalized returns a new one.
  w.Normalize();
  EXPECT_EQ(w, Vector3::Down());
  // The differences are 1, 2 and 2, so the distance is the root of 9.
  EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {2, 3, 3}), 3.0f);
}

// The sign agrees with Cross: Forward x Right is Up, so Right lies at +90 about Up and Left at
// -90. A half turn has no side and is reported as +180, and a zero vector gives 0. The last check
// rules out a plain arc cosine in float: the cosine of 0.0001 radians rounds to 1, which would
// give 0 instead of 0.0057296 degrees.
TEST(MathVector3Test, AnglesInDegrees) {
  struct Case {
    Vector3 from, to;
    float angle = 0;         // unsigned
    float signed_about = 0;  // signed about Up
  };
  for (const Case& c :
       {Case{Vector3::Forward(), Vector3::Right(), 90.0f, 90.0f},
        Case{Vector3::Forward(), Vector3::Left(), 90.0f, -90.0f},
        Case{Vector3::Forward(), {1, 0, 1}, 45.0f, 45.0f},
        Case{Vector3::Forward(), Vector3::Back(), 180.0f, 180.0f}, Case{{0, 0, 5}, {0, 0, 2}, 0.0f, 0.0f},
        Case{Vector3::Zero(), Vector3::Right(), 0.0f, 0.0f}}) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f) << c.from << " to " << c.to;
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::Up()), c.signed_about, 1e-4f)
        << c.from << " to " << c.to;
  }
  // Tiny angles keep their precision.
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), {0.0001f, 0, 1}), 0.0057296f, 1e-6f);
}

TEST(MathVector3Test, MoveTowardsStepsAndLandsExactly) {
  Vector3 from(0, 0, 0), to(10, 0, 0);
  EXPECT_EQ(Vector3::MoveTowards(from, to, 3.0f), Vector3(3, 0, 0));
  // A full step from 9.5 would reach 12.5, so the result must stop at the target.
  Vector3 landed = Vector3::MoveTowards({9.5f, 0, 0}, to, 3.0f);
  // Components are compared one by one because vector equality would also accept a near miss, and
  // callers may wait for the exact target.
  EXPECT_TRUE(landed.x == to.x && landed.y == to.y && landed.z == to.z);
  // A negative step moves away from the target. When already at the target there is no direction
  // to move away in, so the next check expects no movement.
  EXPECT_EQ(Vector3::MoveTowards(from, to, -2.0f), Vector3(-2, 0, 0));
  EXPECT_EQ(Vector3::MoveTowards(to, to, -2.0f), to);
}

// Lerp limits the factor to 0 through 1, so 2 gives b and -1 gives a. LerpUnclamped carries on
// past the end: 1.5 times (2, 4, -6) is (3, 6, -9).
TEST(MathVector3Test, LerpClampsAndLerpUnclampedExtrapolates) {
  Vector3 a(0, 0, 0), b(2, 4, -6);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -3));
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 1.5f), Vector3(3, 6, -9));
}

// Project and ProjectOnPlane split a vector into two parts that add up to it again. The normal
// need not have unit length: for (3, 4, 5) on (0, 2, 0) the dot product 8 over the squared length
// 4 gives 2, and twice the normal is (0, 4, 0). A zero normal projects to zero and leaves the
// whole vector on the plane.
TEST(MathVector3Test, ProjectionsAndReflection) {
  struct Case {
    Vector3 v, normal, project, on_plane;
  };
  for (const Case& c : {
           Case{{3, 4, 5}, {0, 2, 0}, {0, 4, 0}, {3, 0, 5}},
           Case{{1, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
           Case{{1, 2, 3}, Vector3::Zero(), Vector3::Zero(), {1, 2, 3}},
       }) {
    EXPECT_EQ(Vector3::Project(c.v, c.normal), c.project) << c.v << " on " << c.normal;
    EXPECT_EQ(Vector3::ProjectOnPlane(c.v, c.normal), c.on_plane) << c.v << " on " << c.normal;
  }
  EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::Up()), Vector3(1, 1, 0));
  // Only the part along the normal changes sign, so z goes from -4 to 4 although the vector
  // already points to the normal's side.
  EXPECT_EQ(Vector3::Reflect({2, 3, -4}, Vector3::Back()), Vector3(2, 3, 4));
}

TEST(MathVector3Test, ComponentWiseHelpers) {
  Vector3 a(1, -2, 3), b(-4, 5, 0.5f);
  EXPECT_EQ(Vector3::Scale(a, b), Vector3(-4, -10, 1.5f));
  EXPECT_EQ(Vector3::Min(a, b), Vector3(-4, -2, 0.5f));
  EXPECT_EQ(Vector3::Max(a, b), Vector3(1, 5, 3));
  // Length 50 is scaled by 0.1 to reach 5, which keeps the direction. The next check has length 5,
  // under its limit of 10, and stays as it is.
  EXPECT_EQ(Vector3::ClampMagnitude({0, 30, 40}, 5.0f), Vector3(0, 3, 4));
  EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10.0f), Vector3(0, 3, 4));
  EXPECT_FLOAT_EQ(Vector3::Dot(a, b), -4 - 10 + 1.5f);
}

TEST(MathVector3Test, RotateTowardsTurnsAndResizesByLimitedSteps) {
  const float quarter = Mathf::kPi / 2;
  struct Case {
    Vector3 current, target;
    // The turn limit is in radians, unlike Angle and SignedAngle, which return degrees.
    float max_radians = 0, max_magnitude = 0;
    Vector3 expected;
  };
  for (const Case& c : {
           // Direction limited, length unchanged.
           Case{Vector3::Forward(), Vector3::Right(), quarter / 2, 0.0f, Vector3(1, 0, 1).Normalized()},
           // Enough to arrive.
           Case{Vector3::Forward(), Vector3::Right() * 3, 10.0f, 10.0f, Vector3::Right() * 3},
           // Length moves by at most the magnitude delta.
           Case{Vector3::Forward(), Vector3::Right() * 3, 10.0f, 1.0f, Vector3::Right() * 2},
           // Negative turns away, but no further than the opposite direction.
           Case{Vector3::Forward(), Vector3::Right(), -10.0f, 0.0f, Vector3::Left()},
           // A zero vector has no direction: it moves straight instead.
           Case{Vector3::Zero(), Vector3::Up() * 4, 0.0f, 1.0f, Vector3::Up()},
       }) {
    // Direction and length are limited separately. In the third row the turn is free to finish,
    // but the length may only grow from 1 towards 3 by 1, so the result is Right times 2.
    EXPECT_EQ(Vector3::RotateTowards(c.current, c.target, c.max_radians, c.max_magnitude), c.expected)
        << c.current << " to " << c.target;
  }
  // Opposite directions: any way round, by the step asked for.
  Vector3 turned = Vector3::RotateTowards(Vector3::Forward(), Vector3::Back(), quarter, 0.0f);
  // The axis of a half turn is undefined, so only the angle turned is checked, not the vector: pi
  // / 2 radians is 90 degrees.
  EXPECT_NEAR(Vector3::Angle(Vector3::Forward(), turned), 90.0f, 1e-3f);
  EXPECT_NEAR(turned.Magnitude(), 1.0f, 1e-5f);
}

TEST(MathVector3Test, ConversionsAndIndexing) {
  Vector3 v(Vector2(1, 2), 3);
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_EQ(v.ToVector2(), Vector2(1, 2));
  EXPECT_FLOAT_EQ(v[2], 3.0f);
  // Indexing a non-const vector gives a reference, so the write must show up in x.
  v[0] = 7.0f;
  EXPECT_FLOAT_EQ(v.x, 7.0f);
  // Indices on both sides of 0 through 2 throw rather than touch memory next to the components.
  EXPECT_THROW(v[3], std::out_of_range);
  EXPECT_THROW(v[-1], std::out_of_range);
}

// Positive angles run from Right towards Up. The third row shows that a vector need not have unit
// length: (-1, 1) lies 45 degrees counterclockwise of Up.
TEST(MathVector2Test, SignedAngleIsCounterClockwise) {
  struct Case {
    Vector2 from, to;
    float signed_angle = 0;
  };
  for (const Case& c :
       {Case{Vector2::Right(), Vector2::Up(), 90.0f}, Case{Vector2::Right(), Vector2::Down(), -90.0f},
        Case{Vector2::Up(), {-1, 1}, 45.0f}, Case{Vector2::Right(), Vector2::Left(), 180.0f},
        Case{Vector2::Zero(), Vector2::Up(), 0.0f}}) {
    EXPECT_NEAR(Vector2::SignedAngle(c.from, c.to), c.signed_angle, 1e-4f) << c.from << " to " << c.to;
    // The unsigned angle is the size of the signed one, so a single column serves both checks.
    EXPECT_NEAR(Vector2::Angle(c.from, c.to), std::fabs(c.signed_angle), 1e-4f) << c.from << " to " << c.to;
  }
}

TEST(MathVector2Test, ArithmeticAndHelpers) {
  Vector2 a(3, 4), b(-1, 2);
  EXPECT_EQ(a + b, Vector2(2, 6));
  EXPECT_EQ(a - b, Vector2(4, 2));
  EXPECT_EQ(-a * 2.0f, Vector2(-6, -8));
  EXPECT_EQ(a / 2.0f, Vector2(1.5f, 2));
  EXPECT_FLOAT_EQ(a.Magnitude(), 5.0f);
  EXPECT_EQ(a.Normalized(), Vector2(0.6f, 0.8f));
  // The target is 5 away, so a step of 2.5 ends halfway.
  EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero(), a, 2.5f), Vector2(1.5f, 2));
  EXPECT_EQ(Vector2::Reflect({1, -1}, Vector2::Up()), Vector2(1, 1));
  EXPECT_EQ(Vector2::ClampMagnitude({30, 40}, 5.0f), a);
  // Perpendicular turns a quarter counterclockwise, the same sense in which SignedAngle is
  // positive.
  EXPECT_EQ(Vector2::Perpendicular(Vector2::Right()), Vector2::Up());
  EXPECT_THROW(a[2], std::out_of_range);
}

TEST(MathVector4Test, ArithmeticProjectionAndConversions) {
  Vector4 v(Vector3(1, 2, 3), 4);
  EXPECT_EQ(v, Vector4(1, 2, 3, 4));
  EXPECT_EQ(v.ToVector3(), Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(Vector4::Dot(v, Vector4::One()), 10.0f);
  EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).Magnitude(), 2.0f);
  EXPECT_EQ(Vector4(0, 0, 0, 3).Normalized(), Vector4(0, 0, 0, 1));
  // The dot product 4 * 2 = 8 over the squared length 4 gives 2, and twice (0, 0, 0, 2) is (0, 0,
  // 0, 4). As in 3D, projecting on zero gives zero.
  EXPECT_EQ(Vector4::Project(v, {0, 0, 0, 2}), Vector4(0, 0, 0, 4));
  EXPECT_EQ(Vector4::Project(v, Vector4::Zero()), Vector4::Zero());
  EXPECT_EQ(Vector4::Lerp(Vector4::Zero(), v, 0.5f), v / 2.0f);
  EXPECT_EQ(Vector4::MoveTowards(Vector4::Zero(), {0, 0, 0, 10}, 4.0f), Vector4(0, 0, 0, 4));
  EXPECT_THROW(v[4], std::out_of_range);
}

}  // namespace
}  // namespace engine_test
