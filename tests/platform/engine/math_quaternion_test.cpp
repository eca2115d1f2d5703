/*
 * Checks rotations: conversion to and from Euler angles and axis with angle, construction from
 * directions, interpolation, products and inverses. Many results are compared as rotations and not
 * as components, because a quaternion and its negation turn vectors alike and count as equal, and
 * several Euler triples can describe one rotation. Random cases come from fixed seeds. Degenerate
 * input such as a zero axis, zero direction or zero quaternion has the identity as its defined
 * result.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/quaternion.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/vector3.hpp"

namespace engine_test {
namespace {

using engine::Quaternion;
using engine::Random;
using engine::Vector3;

// Euler triples compared angle by angle, modulo 360, to a hundredth of a
// degree.
void ExpectSameEuler(Vector3 actual, Vector3 expected) {
  for (int i = 0; i < 3; ++i) {
    // DeltaAngle makes 359.999 and 0 nearly equal, where plain subtraction would report a full
    // turn.
    float delta = engine::Mathf::DeltaAngle(actual[i], expected[i]);
    EXPECT_NEAR(delta, 0.0f, 1e-2f) << actual << " vs " << expected;
  }
}

// The single-axis rows fix the direction of turning. The two-axis rows fix the order: with Euler
// (90, 90, 0), turning (0, 0, 1) about x first gives (0, -1, 0), which y leaves alone; y first
// would give (1, 0, 0).
TEST(MathQuaternionTest, EulerRotatesVectorsLikeTheEngine) {
  struct Case {
    Vector3 euler, v, expected;
  };
  for (const Case& c : {
           Case{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
           Case{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
           Case{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
           Case{{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
           Case{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
           Case{{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
           Case{{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
           // Order z, then x, then y.
           Case{{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
           Case{{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
           Case{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
       }) {
    EXPECT_EQ(Quaternion::Euler(c.euler) * c.v, c.expected) << "Euler " << c.euler << " on " << c.v;
  }
}

TEST(MathQuaternionTest, EulerComposesAxisRotationsZThenXThenY) {
  Random random(7);
  for (int i = 0; i < 200; ++i) {
    Vector3 e(random.Range(-360.0f, 360.0f), random.Range(-360.0f, 360.0f), random.Range(-360.0f, 360.0f));
    // The rightmost factor applies first, so this product reads as z, then x, then y. It builds
    // the expected rotation without going through Euler.
    Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::Up()) *
                          Quaternion::AngleAxis(e.x, Vector3::Right()) *
                          Quaternion::AngleAxis(e.z, Vector3::Forward());
    EXPECT_EQ(Quaternion::Euler(e), composed) << e;
  }
}

// With x beyond 90 degrees, the same rotation is found at 180 - x with y and z turned by 180:
// (120, 10, 0) gives (60, 190, 180). In gimbal lock just one combined angle remains: y - z = 10 at
// x = 90, and y + z = 50 at x = -90.
TEST(MathQuaternionTest, EulerAnglesComeBackInZeroTo360) {
  struct Case {
    Vector3 euler, expected;
  };
  for (const Case& c : {
           Case{{10, 20, 30}, {10, 20, 30}},
           Case{{0, 0, 0}, {0, 0, 0}},
           Case{{-10, -20, -30}, {350, 340, 330}},
           Case{{370, -400, 725}, {10, 320, 5}},
           // x beyond ±90 comes back as the equal rotation with x in range.
           Case{{180, 0, 0}, {0, 180, 180}},
           Case{{120, 10, 0}, {60, 190, 180}},
           // Gimbal lock: y and z share an axis, z comes back as 0.
           Case{{90, 30, 0}, {90, 30, 0}},
           Case{{90, 30, 20}, {90, 10, 0}},
           Case{{-90, 30, 20}, {270, 50, 0}},
       }) {
    Vector3 angles = Quaternion::Euler(c.euler).EulerAngles();
    ExpectSameEuler(angles, c.expected);
    for (int i = 0; i < 3; ++i) {
      // The comparison above works modulo 360 and would accept -10 or 360, so the range needs its
      // own check.
      EXPECT_GE(angles[i], 0.0f) << c.euler;
      EXPECT_LT(angles[i], 360.0f) << c.euler;
    }
  }
}

// Compares the rebuilt rotation and not the angles, since x beyond 90 degrees legitimately comes
// back as a different triple.
TEST(MathQuaternionTest, EulerAnglesRoundTripToTheSameRotation) {
  Random random(11);
  for (int i = 0; i < 500; ++i) {
    // Every fifth case sits on or near the gimbal lock.
    float x =
        i % 5 == 0 ? (i % 2 ? 90.0f : -90.0f) + random.Range(-1e-3f, 1e-3f) : random.Range(-720.0f, 720.0f);
    Quaternion q = Quaternion::Euler(x, random.Range(-720.0f, 720.0f), random.Range(-720.0f, 720.0f));
    Vector3 angles = q.EulerAngles();
    EXPECT_EQ(Quaternion::Euler(angles), q) << angles;
    // Bounds the error in degrees as well, so the result does not rest on how much difference ==
    // accepts.
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(angles), q), 0.01f) << angles;
  }
}

// Axes of any length are accepted and come back as unit vectors. An angle above 180 is kept: 200
// degrees returns as 200, not as 160 about the opposite axis.
TEST(MathQuaternionTest, AngleAxisBothWays) {
  struct Case {
    float degrees = 0;
    Vector3 axis, unit_axis;
  };
  for (const Case& c :
       {Case{90, {0, 1, 0}, {0, 1, 0}}, Case{45, {0, 0, 5}, {0, 0, 1}},
        Case{200, {1, 1, 1}, Vector3(1, 1, 1).Normalized()}, Case{30, {-2, 0, 0}, {-1, 0, 0}}}) {
    Quaternion q = Quaternion::AngleAxis(c.degrees, c.axis);
    float degrees = 0;
    Vector3 axis;
    q.ToAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, c.degrees, 1e-3f) << c.axis;
    EXPECT_EQ(axis, c.unit_axis);
  }
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right());
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::Up()), Quaternion::Euler(0, 90, 0));
  // A zero axis gives no direction to turn about, so the result is the identity.
  EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::Zero()), Quaternion::Identity());

  // The identity has no axis of its own. It reports 0 degrees about the x axis, so the caller
  // still receives a usable unit vector.
  float degrees = -1;
  Vector3 axis;
  Quaternion::Identity().ToAngleAxis(degrees, axis);
  EXPECT_EQ(degrees, 0.0f);
  EXPECT_EQ(axis, Vector3::Right());
}

// Lengths do not matter, only directions. Opposite directions are the hard rows: their cross
// product is zero, so it gives no axis and another perpendicular one has to be chosen. The last
// row is almost opposite, where the cross product is tiny.
TEST(MathQuaternionTest, FromToRotationMapsTheDirections) {
  struct Case {
    Vector3 from, to;
  };
  for (const Case& c : {Case{{1, 0, 0}, {0, 1, 0}}, Case{{1, 2, 3}, {-3, 1, 0.5f}},
                        Case{{0, 0, 2}, {0, 0, 7}}, Case{{0, 1, 0}, {0, -1, 0}}, Case{{1, 0, 0}, {-3, 0, 0}},
                        Case{{1, 1, 0}, {-1, -1, 0}}, Case{{0, 0, 1}, {1e-3f, 0, -1}}}) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_EQ(q * c.from.Normalized(), c.to.Normalized()) << c.from << " to " << c.to;
    // The shortest such rotation turns by exactly the angle between them.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-2f)
        << c.from << " to " << c.to;
  }
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::Up(), Vector3::Zero()), Quaternion::Identity());
}

// Forward is met exactly, while up is only a hint that settles the roll. Looking along z with the
// x axis as up is therefore a roll of -90 degrees.
TEST(MathQuaternionTest, LookRotationPointsForwardAndKeepsUpNearTheHint) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward(), Vector3::Right()), Quaternion::Euler(0, 0, -90));
  EXPECT_EQ(Quaternion::LookRotation({0, -1, 1}), Quaternion::Euler(45, 0, 0));

  struct Case {
    Vector3 forward, up;
  };
  for (const Case& c : {Case{{1, 2, 3}, Vector3::Up()}, Case{{-4, 0.5f, -1}, {0.3f, 1, 0}},
                        Case{{0, 0, -1}, Vector3::Up()}, Case{{1, 0, 0}, {1, 1, 0}}}) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    // Finds where the rotation takes the y axis. For forward (1, 0, 0) and hint (1, 1, 0) the part
    // along forward drops out, leaving (0, 1, 0).
    Vector3 up = q * Vector3::Up();
    EXPECT_EQ(q * Vector3::Forward(), c.forward.Normalized()) << c.forward;
    // Up is the hint made normal to forward.
    EXPECT_EQ(up, Vector3::ProjectOnPlane(c.up, c.forward).Normalized()) << c.forward;
  }
  // No usable up: forward still points where asked.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  // A zero hint is as unusable as one parallel to forward, and a zero forward leaves nothing to
  // aim at, so that gives the identity.
  EXPECT_EQ(Quaternion::LookRotation({0, 0, 3}, Vector3::Zero()) * Vector3::Forward(), Vector3::Forward());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(MathQuaternionTest, AngleBetweenRotations) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 30, 0), Quaternion::Euler(0, -20, 0)), 50.0f, 1e-3f);
  // The angle is that of the shortest turn, so 270 degrees counts as 90 the other way.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0, 270)), 90.0f, 1e-3f);
  // At so small an angle the cosine of the half angle rounds to 1 in float. An arc cosine of it
  // would give 0, which the tolerance rejects.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(0.01f, {1, 2, 3})), 0.01f,
              1e-4f);
  Quaternion q = Quaternion::Euler(10, 20, 30);
  // Flipping all four signs describes the same rotation, so the angle must be 0 and not 360.
  Quaternion negated(-q.x, -q.y, -q.z, -q.w);
  EXPECT_NEAR(Quaternion::Angle(q, negated), 0.0f, 1e-3f);
  EXPECT_EQ(q, negated);  // the same rotation
  EXPECT_NE(q, Quaternion::Euler(10, 20, 31));
}

// A step larger than the remaining angle stops at the target, 200 against 90 here. A negative step
// turns away from it, so -30 ends at -30 degrees.
TEST(MathQuaternionTest, RotateTowardsStepsByAtMostTheDelta) {
  Quaternion from = Quaternion::Identity();
  Quaternion to = Quaternion::Euler(0, 90, 0);
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 200), to);
  EXPECT_EQ(Quaternion::RotateTowards(from, to, -30), Quaternion::Euler(0, -30, 0));
  EXPECT_EQ(Quaternion::RotateTowards(to, to, 5), to);
}

TEST(MathQuaternionTest, SlerpAndLerpTakeTheShortWay) {
  Quaternion a = Quaternion::Identity();
  Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0));
  EXPECT_EQ(Quaternion::Slerp(a, b, 2.0f), b);
  // Without clamping the turn continues past b: twice 90 degrees is 180.
  EXPECT_EQ(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0));
  // Lerp matches Slerp here because the midpoint is symmetric; at other fractions the two
  // generally differ slightly.
  EXPECT_EQ(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(Quaternion::Lerp(a, b, -1.0f), a);
  // b written as -b is the same rotation: still the 45 degree midpoint, not the long way.
  Quaternion negated(-b.x, -b.y, -b.z, -b.w);
  EXPECT_EQ(Quaternion::Slerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0));
  EXPECT_EQ(Quaternion::Lerp(a, negated, 0.5f), Quaternion::Euler(0, 45, 0));
  // Nearly equal rotations blend without dividing by a vanishing sine.
  Quaternion near = Quaternion::Euler(0, 0.001f, 0);
  EXPECT_EQ(Quaternion::Slerp(a, near, 0.5f), Quaternion::Euler(0, 0.0005f, 0));
}

// Products and inverses are checked by their effect on a vector as well as by comparing
// quaternions. A zero quaternion cannot be normalised or inverted by dividing by its length, so
// both operations return the identity.
TEST(MathQuaternionTest, InverseProductAndNormalisation) {
  Quaternion q = Quaternion::Euler(30, -70, 110);
  Quaternion r = Quaternion::Euler(-5, 45, 12);
  Vector3 v(1, -2, 3);
  EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::Identity());
  EXPECT_EQ(Quaternion::Inverse(q) * (q * v), v);
  EXPECT_EQ((q * r) * v, q * (r * v));  // r applies first
  // Works on a copy, because q is still needed unchanged for the comparison and the checks below.
  Quaternion s = q;
  s *= r;
  EXPECT_EQ(s, q * r);
  EXPECT_EQ(Quaternion::Inverse({0, 0, 0, 0}), Quaternion::Identity());

  // Scaling by 3 makes the squared length 9. Normalising must bring it back to 1 without changing
  // the rotation.
  Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
  Quaternion unit = scaled.Normalized();
  EXPECT_NEAR(Quaternion::Dot(unit, unit), 1.0f, 1e-6f);
  EXPECT_EQ(unit, q);
  EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());
  EXPECT_EQ(Quaternion(), Quaternion::Identity());
  // The identity is (0, 0, 0, 1), so the dot product picks out w, which is 4.
  EXPECT_FLOAT_EQ(Quaternion::Dot(Quaternion::Identity(), Quaternion(1, 2, 3, 4)), 4.0f);
  EXPECT_THROW(q[4], std::out_of_range);
}

}  // namespace
}  // namespace engine_test
