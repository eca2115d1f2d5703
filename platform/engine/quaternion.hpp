#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/engine/vector3.hpp"

namespace engine {

// A rotation as a unit quaternion. Rotations follow the left-handed space of
// Vector3: a positive angle about an axis turns clockwise when seen from the
// axis' tip looking back at the origin, so Euler(0, 90, 0) turns forward
// (0, 0, 1) to right (1, 0, 0).
// Euler angles are degrees applied z first, then x, then y.
//
// Operations that build rotations return unit quaternions; q * v and q * r
// expect them. A default quaternion is the identity.
struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  // Rotations whose dot product is within this of 1 compare equal (an angle
  // below about 0.16 degrees).
  static constexpr float kEpsilon = 1e-6f;

  constexpr Quaternion() noexcept = default;
  constexpr Quaternion(float x_value, float y_value, float z_value, float w_value) noexcept
      : x(x_value), y(y_value), z(z_value), w(w_value) {}

  static constexpr Quaternion Identity() noexcept { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // Components by index 0..3 (x, y, z, w); throws std::out_of_range otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  static Quaternion Euler(float x_degrees, float y_degrees, float z_degrees) noexcept;
  static Quaternion Euler(Vector3 degrees) noexcept { return Euler(degrees.x, degrees.y, degrees.z); }
  // Euler angles that give this rotation back, each in [0, 360). At x = ±90
  // (gimbal lock) y and z turn about the same axis; z is then 0.
  Vector3 EulerAngles() const noexcept;

  // Rotation by angle degrees about axis (of any length); identity for a zero
  // axis.
  static Quaternion AngleAxis(float degrees, Vector3 axis) noexcept;
  // The angle in degrees (0..360) and unit axis of this rotation; the axis is
  // Right when there is no rotation.
  void ToAngleAxis(float& degrees, Vector3& axis) const noexcept;

  // The shortest rotation that turns the direction of from into that of to;
  // identity when either is zero, a half turn about some normal of from when
  // they are opposite.
  static Quaternion FromToRotation(Vector3 from, Vector3 to) noexcept;
  // The rotation whose forward axis points along forward and whose up axis
  // lies as near up as it can. Identity for a zero forward; when up is zero
  // or parallel to forward, the shortest rotation from Forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) noexcept;

  // Turns from toward to by at most max_degrees_delta; a negative delta turns
  // away.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float max_degrees_delta) noexcept;
  // Angle in degrees (0..180) of the rotation from a to b.
  static float Angle(Quaternion a, Quaternion b) noexcept;

  // Interpolations take the short way round; the plain forms clamp t to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) noexcept {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) noexcept;
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // Normalised linear blend: cheaper than slerp, uneven in speed.
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t) noexcept;

  static constexpr float Dot(Quaternion a, Quaternion b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The reverse rotation; identity for the zero quaternion, which has none.
  static Quaternion Inverse(Quaternion q) noexcept {
    float sqr = Dot(q, q);
    if (sqr == 0.0f) {
      return Identity();
    }
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
  }
  // Unit length; identity for a quaternion too short to carry a rotation.
  Quaternion Normalized() const noexcept {
    float magnitude = std::sqrt(Dot(*this, *this));
    if (magnitude < kEpsilon) {
      return Identity();
    }
    return {x / magnitude, y / magnitude, z / magnitude, w / magnitude};
  }
  void Normalize() noexcept { *this = Normalized(); }

  // Rotation b followed by rotation a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) noexcept {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  Quaternion& operator*=(Quaternion o) noexcept { return *this = *this * o; }
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) noexcept {
    // v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u(q.x, q.y, q.z);
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
  }
  // Same rotation within kEpsilon; q and -q are the same rotation.
  friend bool operator==(Quaternion a, Quaternion b) noexcept {
    return std::fabs(Dot(a, b)) > 1.0f - kEpsilon;
  }
};

std::ostream& operator<<(std::ostream& out, Quaternion q);

}  // namespace engine
