#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/engine/mathf.hpp"
#include "platform/engine/vector2.hpp"

namespace engine {

// A 3-vector of floats in a left-handed space: x right, y up, z forward.
// Equality allows a distance below 1e-5, so values that went through a little
// arithmetic still compare equal.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Vectors closer than this are equal; shorter ones have no direction.
  static constexpr float kEpsilon = 1e-5f;

  constexpr Vector3() noexcept = default;
  constexpr Vector3(float x_value, float y_value, float z_value = 0.0f) noexcept
      : x(x_value), y(y_value), z(z_value) {}
  constexpr explicit Vector3(Vector2 v, float z_value = 0.0f) noexcept : x(v.x), y(v.y), z(z_value) {}
  constexpr Vector2 ToVector2() const noexcept { return {x, y}; }

  static constexpr Vector3 Zero() noexcept { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 One() noexcept { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 Up() noexcept { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 Down() noexcept { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 Left() noexcept { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Right() noexcept { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 Forward() noexcept { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 Back() noexcept { return {0.0f, 0.0f, -1.0f}; }

  // Components by index 0..2; throws std::out_of_range otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  constexpr float SqrMagnitude() const noexcept { return x * x + y * y + z * z; }
  float Magnitude() const noexcept { return std::sqrt(SqrMagnitude()); }
  // Unit vector of the same direction; zero for a vector too short to have one.
  Vector3 Normalized() const noexcept {
    float magnitude = Magnitude();
    return magnitude > kEpsilon ? Vector3(x / magnitude, y / magnitude, z / magnitude) : Zero();
  }
  void Normalize() noexcept { *this = Normalized(); }

  constexpr Vector3 operator-() const noexcept { return {-x, -y, -z}; }
  constexpr Vector3& operator+=(Vector3 o) noexcept { return x += o.x, y += o.y, z += o.z, *this; }
  constexpr Vector3& operator-=(Vector3 o) noexcept { return x -= o.x, y -= o.y, z -= o.z, *this; }
  constexpr Vector3& operator*=(float s) noexcept { return x *= s, y *= s, z *= s, *this; }
  constexpr Vector3& operator/=(float s) noexcept { return x /= s, y /= s, z /= s, *this; }
  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) noexcept { return a += b; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) noexcept { return a -= b; }
  friend constexpr Vector3 operator*(Vector3 a, float s) noexcept { return a *= s; }
  friend constexpr Vector3 operator*(float s, Vector3 a) noexcept { return a *= s; }
  friend constexpr Vector3 operator/(Vector3 a, float s) noexcept { return a /= s; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) noexcept {
    return (a - b).SqrMagnitude() < kEpsilon * kEpsilon;
  }

  static constexpr float Dot(Vector3 a, Vector3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross(Right, Up) is Forward.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) noexcept { return (a - b).Magnitude(); }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) noexcept { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) noexcept {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) noexcept {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }

  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) noexcept { return a + (b - a) * t; }
  // Steps current straight toward target by at most max_distance_delta; lands
  // on target exactly when it is that close.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float max_distance_delta) noexcept {
    Vector3 to = target - current;
    float sqr_distance = to.SqrMagnitude();
    if (sqr_distance == 0.0f ||
        (max_distance_delta >= 0.0f && sqr_distance <= max_distance_delta * max_distance_delta)) {
      return target;
    }
    return current + to * (max_distance_delta / std::sqrt(sqr_distance));
  }
  // Turns current toward target by at most max_radians_delta (a negative value
  // turns away, up to the opposite direction) and moves its length toward the
  // target's by at most max_magnitude_delta. A zero vector has no direction to
  // turn, so it moves straight instead.
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float max_radians_delta,
                               float max_magnitude_delta) noexcept;

  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector3 from, Vector3 to) noexcept {
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::kRad2Deg;
  }
  // Angle in degrees, -180..180, signed like a rotation about axis: rotating
  // `from` by the result about axis points it along `to` (when axis is normal
  // to both).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) noexcept {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
  }

  // The part of v along on_normal; zero when on_normal is zero.
  static Vector3 Project(Vector3 v, Vector3 on_normal) noexcept {
    float sqr = on_normal.SqrMagnitude();
    return sqr > 0.0f ? on_normal * (Dot(v, on_normal) / sqr) : Zero();
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 plane_normal) noexcept {
    return v - Project(v, plane_normal);
  }
  static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) noexcept {
    return direction - normal * (2.0f * Dot(normal, direction));
  }
  // The vector shortened to max_length when it is longer.
  static Vector3 ClampMagnitude(Vector3 v, float max_length) noexcept {
    float sqr = v.SqrMagnitude();
    return sqr > max_length * max_length ? v * (max_length / std::sqrt(sqr)) : v;
  }
};

std::ostream& operator<<(std::ostream& out, Vector3 v);

}  // namespace engine
