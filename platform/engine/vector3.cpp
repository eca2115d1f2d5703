/*
 * Gives Vector3 its indexed access, its turning step and its text form. Both index operators go
 * through one table of member pointers. RotateTowards turns direction and changes length
 * separately, then multiplies the two, and leaves vectors without a direction to MoveTowards.
 */
#include "platform/engine/vector3.hpp"

#include <ostream>
#include <string>

#include "platform/engine/member_index.hpp"

namespace engine {

constexpr float Vector3::*kVector3Members[] = {&Vector3::x, &Vector3::y, &Vector3::z};

float Vector3::operator[](int index) const {
  return detail::MemberAt(*this, index, "Vector3", kVector3Members);
}

float& Vector3::operator[](int index) {
  return detail::MemberAt(*this, index, "Vector3", kVector3Members);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float max_radians_delta,
                               float max_magnitude_delta) noexcept {
  float current_length = current.Magnitude();
  float target_length = target.Magnitude();
  if (current_length <= kEpsilon || target_length <= kEpsilon) {
    return MoveTowards(current, target, max_magnitude_delta);
  }
  Vector3 from = current / current_length;
  Vector3 to = target / target_length;
  float angle = std::atan2(Cross(from, to).Magnitude(), Dot(from, to));
  // The lower bound ends a negative turn exactly opposite the target: at a 90 degree angle, a
  // delta of -10 radians becomes -pi/2.
  float step = Mathf::Clamp(max_radians_delta, angle - Mathf::kPi, angle);

  // The unit vector normal to `from` in the plane of the turn, toward `to`.
  // Aligned or opposite directions span no plane: every normal is a way round.
  Vector3 side = to - from * Dot(from, to);
  if (side.SqrMagnitude() < 1e-12f) {
    // Up is nearly parallel to a steep `from` and would give a vanishing cross product, so Right
    // replaces it there.
    side = Cross(from, std::fabs(from.y) < 0.9f ? Up() : Right());
  }
  side.Normalize();
  Vector3 direction = from * std::cos(step) + side * std::sin(step);
  float length = Mathf::MoveTowards(current_length, target_length, max_magnitude_delta);
  return direction.Normalized() * length;
}

std::ostream& operator<<(std::ostream& out, Vector3 v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace engine
