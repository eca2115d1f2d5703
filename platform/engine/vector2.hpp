#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/engine/mathf.hpp"

namespace engine {

// A 2-vector of floats. Equality allows a distance below 1e-5, so values that
// went through a little arithmetic still compare equal.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  // Vectors closer than this are equal; shorter ones have no direction.
  static constexpr float kEpsilon = 1e-5f;

  constexpr Vector2() noexcept = default;
  constexpr Vector2(float x_value, float y_value) noexcept : x(x_value), y(y_value) {}

  static constexpr Vector2 Zero() noexcept { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() noexcept { return {1.0f, 1.0f}; }
  static constexpr Vector2 Up() noexcept { return {0.0f, 1.0f}; }
  static constexpr Vector2 Down() noexcept { return {0.0f, -1.0f}; }
  static constexpr Vector2 Left() noexcept { return {-1.0f, 0.0f}; }
  static constexpr Vector2 Right() noexcept { return {1.0f, 0.0f}; }

  // Components by index 0..1; throws std::out_of_range otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  constexpr float SqrMagnitude() const noexcept { return x * x + y * y; }
  float Magnitude() const noexcept { return std::sqrt(SqrMagnitude()); }
  // Unit vector of the same direction; zero for a vector too short to have one.
  Vector2 Normalized() const noexcept {
    float magnitude = Magnitude();
    return magnitude > kEpsilon ? Vector2(x / magnitude, y / magnitude) : Zero();
  }
  void Normalize() noexcept { *this = Normalized(); }

  constexpr Vector2 operator-() const noexcept { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) noexcept { return x += o.x, y += o.y, *this; }
  constexpr Vector2& operator-=(Vector2 o) noexcept { return x -= o.x, y -= o.y, *this; }
  constexpr Vector2& operator*=(float s) noexcept { return x *= s, y *= s, *this; }
  constexpr Vector2& operator/=(float s) noexcept { return x /= s, y /= s, *this; }
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) noexcept { return a += b; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) noexcept { return a -= b; }
  friend constexpr Vector2 operator*(Vector2 a, float s) noexcept { return a *= s; }
  friend constexpr Vector2 operator*(float s, Vector2 a) noexcept { return a *= s; }
  friend constexpr Vector2 operator/(Vector2 a, float s) noexcept { return a /= s; }
  friend constexpr bool operator==(Vector2 a, Vector2 b) noexcept {
    return (a - b).SqrMagnitude() < kEpsilon * kEpsilon;
  }

  static constexpr float Dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }
  // z of the 3D cross product: positive when b lies counter-clockwise of a.
  static constexpr float Cross(Vector2 a, Vector2 b) noexcept { return a.x * b.y - a.y * b.x; }
  static float Distance(Vector2 a, Vector2 b) noexcept { return (a - b).Magnitude(); }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) noexcept { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) noexcept {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
  }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) noexcept {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
  }

  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) noexcept { return a + (b - a) * t; }
  // Steps current straight toward target by at most max_distance_delta.
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float max_distance_delta) noexcept {
    Vector2 to = target - current;
    float sqr_distance = to.SqrMagnitude();
    if (sqr_distance == 0.0f ||
        (max_distance_delta >= 0.0f && sqr_distance <= max_distance_delta * max_distance_delta)) {
      return target;
    }
    return current + to * (max_distance_delta / std::sqrt(sqr_distance));
  }

  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector2 from, Vector2 to) noexcept { return std::fabs(SignedAngle(from, to)); }
  // Angle in degrees, -180..180, positive counter-clockwise.
  static float SignedAngle(Vector2 from, Vector2 to) noexcept {
    return std::atan2(Cross(from, to), Dot(from, to)) * Mathf::kRad2Deg;
  }

  static Vector2 Reflect(Vector2 direction, Vector2 normal) noexcept {
    return direction - normal * (2.0f * Dot(normal, direction));
  }
  // The vector shortened to max_length when it is longer.
  static Vector2 ClampMagnitude(Vector2 v, float max_length) noexcept {
    float sqr = v.SqrMagnitude();
    return sqr > max_length * max_length ? v * (max_length / std::sqrt(sqr)) : v;
  }
  // Rotated a quarter turn counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) noexcept { return {-v.y, v.x}; }
};

std::ostream& operator<<(std::ostream& out, Vector2 v);

}  // namespace engine
