// Integer and bit helpers, angles, stepping, formation points, line
// intersection and chance rolls.

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/engine/quaternion.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

using engine::Vector2;
using engine::Vector3;

// 180 / pi: multiplying turns radians into degrees, and dividing does the reverse.
constexpr float kRadiansToDegrees = 57.29578f;

Vector3 RotatedAboutZ(Vector3 v, float degrees) {
  const float radians = degrees / kRadiansToDegrees;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The offsets of a formation of N, in units: -1, -2, 0, +1, +2 for five,
// -1.5, -0.5, +1.5, +0.5 for four.
std::vector<float> FormationOffsets(int n, const char* caller) {
  std::vector<float> offsets;
  if (n <= 0) {
    return offsets;
  }
  if (n > Tools::kMaxFormationPoints) {
    throw std::out_of_range(std::string(caller) + ": " + std::to_string(n) +
                            " points are more than the limit of " +
                            std::to_string(Tools::kMaxFormationPoints));
  }
  // Half of N, rounded up: 3 for five, 2 for four. The loop's i % a then restarts the distance
  // count for the second side.
  const int a = n / 2 + (n % 2 != 0 ? 1 : 0);
  offsets.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const auto r = static_cast<float>(i % a);
    if (n % 2 != 0) {
      offsets.push_back(i < a ? -r : i == a ? 0.0f : r);
    } else {
      offsets.push_back(i <= a ? 0.5f - (r + 1.0f) : (r + 1.0f) - 0.5f);
    }
  }
  return offsets;
}

// Vectors too short to divide by reliably become zero instead of producing huge or NaN components.
Vector2 UnitOrZero(Vector2 v) {
  return v.Magnitude() > 0.00001f ? v / v.Magnitude() : Vector2::Zero();
}

}  // namespace

// Rounds up to a power of two: 5 gives 8, and 8 stays 8. Zero and negative input give 0.
int Tools::GetNearestPower2(int num) {
  if (num <= 0) {
    return 0;
  }
  // 2^30 is the largest power of two an int holds; without this check the shift below would never
  // reach num.
  if (num > (1 << 30)) {
    throw std::out_of_range("GetNearestPower2: no int power of two is at least " + std::to_string(num));
  }
  int power = 1;
  while (power < num) {
    power <<= 1;
  }
  return power;
}

bool Tools::CheckPow2(int num) {
  // 64 bits wide, so that doubling past the largest int cannot overflow.
  std::int64_t counter = 1;
  while (counter < num) {
    counter *= 2;
  }
  return num > 0 && counter == num;
}

// Euclid's algorithm: 12 and 18 go through (18, 12), (12, 6) and (6, 0) to give 6. If the smaller
// number is zero or negative, the larger one is returned as it is.
int Tools::GetGCD(int a, int b) {
  int hi = std::max(a, b);
  int lo = std::min(a, b);
  if (lo < 1) {
    return hi;
  }
  while (lo > 0) {
    const int rest = hi % lo;
    hi = lo;
    lo = rest;
  }
  return hi;
}

// Moves one whole step towards the target and stays put once there: from 3 to 7 gives 4.
int Tools::IntLerp(int from, int to) {
  if (to < from) {
    return from - 1;
  }
  return to > from ? from + 1 : from;
}

// Only the low five bits of the count are used, so shifting by 33 shifts by 1. Working on the
// unsigned value keeps bits that reach the sign position well defined.
int Tools::BitLShift(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) << (b & 31));
}

// The sign is kept: -8 shifted by 1 gives -4. The count is masked as in BitLShift.
int Tools::BitRShift(int a, int b) {
  return a >> (b & 31);
}

// The high half is widened before the shift, so no bits are lost: 0x1234 and 0x5678 give
// 0x12345678.
std::uint32_t Tools::MakeDword(std::uint16_t high, std::uint16_t low) {
  return static_cast<std::uint32_t>(high) << 16 | low;
}

std::uint64_t Tools::MakeLong(std::uint32_t high, std::uint32_t low) {
  return static_cast<std::uint64_t>(high) << 32 | low;
}

// Brings an angle into the range from 0 up to but not including 360: 725 gives 5 and -90 gives
// 270. fmod keeps the sign of its input, hence the correction for negative remainders.
float Tools::GetNormalizedAngle(float _anyAngle) {
  float r = std::fmod(_anyAngle, 360.0f);
  if (r < 0.0f) {
    r += 360.0f;
  }
  return r >= 360.0f ? 0.0f : r;  // a tiny negative remainder rounds up to 360
}

// Takes the turn between the two directions as a rotation in 3D and reads its Z angle, so the
// result is never negative; AngleSignedInPlane is the signed counterpart for X and Z.
float Tools::Angle(Vector2 from, Vector2 to) {
  const Vector2 a = UnitOrZero(from);
  const Vector2 b = UnitOrZero(to);
  const Vector3 euler = engine::Quaternion::FromToRotation({a.x, a.y, 0.0f}, {b.x, b.y, 0.0f}).EulerAngles();
  return GetNormalizedAngle(euler.z);
}

// atan2 of the cross and dot products gives -180 to 180 degrees without normalizing the inputs.
// Turning from +Z to +X is positive: (0, 1) to (1, 0) gives atan2(1, 0), which is 90.
float Tools::AngleSignedInPlane(float x1, float z1, float x2, float z2) {
  return std::atan2(z1 * x2 - x1 * z2, x1 * x2 + z1 * z2) * kRadiansToDegrees;
}

// The angle is the ellipse's parameter, not the direction of the point: with radii 2 and 1, 45
// degrees gives (1.41, 0.71), which lies at about 27 degrees.
Vector2 Tools::GetRelativePositionOfEllipse(float longTargetDistance, float shortDistance, float angle) {
  const float radians = angle / kRadiansToDegrees;
  return {std::cos(radians) * longTargetDistance, std::sin(radians) * shortDistance};
}

// Returns true once the remaining distance is below precision. The comparison is strict, so a
// precision of 0 never reports arrival.
bool Tools::MoveTowards(engine::Transform& transform, float step, float x, float y, float z,
                        float precision) {
  const Vector3 target(x, y, z);
  const Vector3 moved = Vector3::MoveTowards(transform.Position(), target, step);
  transform.SetPosition(moved);
  return (moved - target).Magnitude() < precision;
}

// The target is a direction, not a point, and it is compared without normalizing, so its length
// counts in the precision test.
bool Tools::ForwardTowards(engine::Transform& transform, float step, float x, float y, float z,
                           float precision) {
  const Vector3 target(x, y, z);
  const Vector3 turned = Vector3::RotateTowards(transform.Forward(), target, step, 0.0f);
  transform.SetForward(turned);
  return (turned - target).Magnitude() < precision;
}

// The new position is written to fx, fy and fz whether or not the target is reached. The start is
// taken by value, so a caller may pass the same variables for both.
bool Tools::V3_MoveTowards(float x, float y, float z, float step, float dx, float dy, float dz, float& fx,
                           float& fy, float& fz, float precision) {
  const Vector3 target(dx, dy, dz);
  const Vector3 moved = Vector3::MoveTowards({x, y, z}, target, step);
  fx = moved.x;
  fy = moved.y;
  fz = moved.z;
  return (moved - target).Magnitude() < precision;
}

// The speed is used as the angle of this single call; no frame time is applied here.
void Tools::RotateUpAround(engine::Transform& transform, float cx, float cy, float cz, float speed) {
  transform.RotateAround({cx, cy, cz}, Vector3::Up(), speed);
}

void Tools::RotateRightAround(engine::Transform& transform, float cx, float cy, float cz, float speed) {
  transform.RotateAround({cx, cy, cz}, Vector3::Right(), speed);
}

void Tools::RotateAround(engine::Transform& transform, float cx, float cy, float cz, float speed,
                         float anxisX, float anxisY, float anxisZ) {
  transform.RotateAround({cx, cy, cz}, {anxisX, anxisY, anxisZ}, speed);
}

void Tools::LookAt(engine::Transform& transform, float dx, float dy, float dz) {
  transform.LookAt({dx, dy, dz});
}

void Tools::LookAtWorldUp(engine::Transform& transform, float dx, float dy, float dz, float ux, float uy,
                          float uz) {
  transform.LookAt({dx, dy, dz}, {ux, uy, uz});
}

// Spreads points on an arc about the anchor, fAngle degrees between neighbours: three points at 30
// degrees sit at -30, 0 and +30 from the start direction. The length of startDirection scales the
// radius.
std::vector<Vector3> Tools::GetSmartNpcPoints(Vector3 startDirection, int nNum, Vector3 pAnchorPos,
                                              float fAngle, float nRadius) {
  std::vector<Vector3> points;
  for (float offset : FormationOffsets(nNum, "GetSmartNpcPoints")) {
    points.push_back(pAnchorPos + RotatedAboutZ(startDirection * nRadius, offset * fAngle));
  }
  return points;
}

std::vector<Vector3> Tools::GetParallelPoints(Vector3 startPos, Vector3 startDirection, int nNum,
                                              float meterInterval) {
  // The direction turned a quarter left in the XY plane. It is not normalized, so a direction of
  // length 2 doubles the spacing.
  const Vector3 side(-startDirection.y, startDirection.x, startDirection.z);
  std::vector<Vector3> points;
  for (float offset : FormationOffsets(nNum, "GetParallelPoints")) {
    points.push_back(startPos + side * (offset * meterInterval));
  }
  return points;
}

// Intersects the infinite lines through the two pairs of points, so the result may lie outside
// both segments. On false the point is zero.
bool Tools::LineIntersectionPoint(Vector2& intersectPoint, Vector2 ps1, Vector2 pe1, Vector2 ps2,
                                  Vector2 pe2) {
  intersectPoint = Vector2::Zero();
  const float a1 = pe1.y - ps1.y;
  const float b1 = ps1.x - pe1.x;
  const float c1 = a1 * ps1.x + b1 * ps1.y;
  const float a2 = pe2.y - ps2.y;
  const float b2 = ps2.x - pe2.x;
  const float c2 = a2 * ps2.x + b2 * ps2.y;
  // Each line is written as a*x + b*y = c and solved by Cramer's rule. (0,0)-(1,1) and (0,2)-(2,0)
  // give det -4 and the point (1, 1). A zero det means parallel or coincident lines.
  const float det = a1 * b2 - a2 * b1;
  if (det == 0.0f) {
    return false;
  }
  intersectPoint = {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
  return true;
}

// A chance of 100 or more always passes, as the draw does not exceed 100.
bool Tools::Probability(float chancePercent) {
  return engine::Random::Default().Range(0.0f, 100.0f) <= chancePercent;
}

bool Tools::Probability(std::uint8_t chancePercent) {
  // Draws start at 1, so a chance of 0 never passes.
  return engine::Random::Default().Range(1, 101) <= static_cast<int>(chancePercent);
}

}  // namespace Brem
