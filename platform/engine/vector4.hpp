/*
 * Defines a four-component float value type with its arithmetic, comparison, interpolation and
 * projection. Binary operators take their left operand by value and apply the compound operator to
 * that copy, so the component arithmetic is written once. Lengths go through SqrMagnitude, which
 * spares comparisons a square root. Nothing here allocates or throws except indexing, which is
 * implemented in the source file.
 */
#pragma once

#include <cmath>
#include <iosfwd>

#include "platform/engine/mathf.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// A 4-vector of floats (homogeneous points, shader parameters). Equality
// allows a distance below 1e-5, like the other vectors.
struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  // Vectors closer than this are equal; shorter ones have no direction.
  static constexpr float kEpsilon = 1e-5f;

  constexpr Vector4() noexcept = default;
  constexpr Vector4(float x_value, float y_value, float z_value = 0.0f, float w_value = 0.0f) noexcept
      : x(x_value), y(y_value), z(z_value), w(w_value) {}
  // With w left at 0 a matrix translation does not affect the result, as suits a direction; pass 1
  // for a point.
  constexpr explicit Vector4(Vector3 v, float w_value = 0.0f) noexcept : x(v.x), y(v.y), z(v.z), w(w_value) {}
  constexpr explicit Vector4(Vector2 v, float z_value = 0.0f, float w_value = 0.0f) noexcept
      : x(v.x), y(v.y), z(z_value), w(w_value) {}
  // Drops w without dividing by it, so a projected point needs its perspective divide first.
  constexpr Vector3 ToVector3() const noexcept { return {x, y, z}; }
  constexpr Vector2 ToVector2() const noexcept { return {x, y}; }

  static constexpr Vector4 Zero() noexcept { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 One() noexcept { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // Components by index 0..3; throws std::out_of_range otherwise.
  float operator[](int index) const;
  float& operator[](int index);

  constexpr float SqrMagnitude() const noexcept { return x * x + y * y + z * z + w * w; }
  float Magnitude() const noexcept { return std::sqrt(SqrMagnitude()); }
  // Unit vector of the same direction; zero for a vector too short to have one.
  Vector4 Normalized() const noexcept {
    float magnitude = Magnitude();
    return magnitude > kEpsilon ? *this / magnitude : Zero();
  }
  void Normalize() noexcept { *this = Normalized(); }

  constexpr Vector4 operator-() const noexcept { return {-x, -y, -z, -w}; }
  constexpr Vector4& operator+=(Vector4 o) noexcept { return x += o.x, y += o.y, z += o.z, w += o.w, *this; }
  constexpr Vector4& operator-=(Vector4 o) noexcept { return x -= o.x, y -= o.y, z -= o.z, w -= o.w, *this; }
  constexpr Vector4& operator*=(float s) noexcept { return x *= s, y *= s, z *= s, w *= s, *this; }
  // The divisor is not checked; Normalized tests the length before it divides.
  constexpr Vector4& operator/=(float s) noexcept { return x /= s, y /= s, z /= s, w /= s, *this; }
  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) noexcept { return a += b; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) noexcept { return a -= b; }
  friend constexpr Vector4 operator*(Vector4 a, float s) noexcept { return a *= s; }
  friend constexpr Vector4 operator*(float s, Vector4 a) noexcept { return a *= s; }
  friend constexpr Vector4 operator/(Vector4 a, float s) noexcept { return a /= s; }
  // Not transitive: x values of 0, 0.8e-5 and 1.6e-5 are equal pairwise as neighbours, but the
  // first and last differ.
  friend constexpr bool operator==(Vector4 a, Vector4 b) noexcept {
    return (a - b).SqrMagnitude() < kEpsilon * kEpsilon;
  }

  static constexpr float Dot(Vector4 a, Vector4 b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static float Distance(Vector4 a, Vector4 b) noexcept { return (a - b).Magnitude(); }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) noexcept {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) noexcept {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) noexcept {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  // Leaves t unlimited, so it extrapolates: from 2 to 6 with t = 1.5 gives 8, where Lerp stops at
  // 6.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) noexcept { return a + (b - a) * t; }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float max_distance_delta) noexcept {
    Vector4 to = target - current;
    float sqr_distance = to.SqrMagnitude();
    // The zero test comes first because the last line divides by the distance. A negative delta
    // never lands on target here and moves away from it instead.
    if (sqr_distance == 0.0f ||
        (max_distance_delta >= 0.0f && sqr_distance <= max_distance_delta * max_distance_delta)) {
      return target;
    }
    // At distance 5 with a delta of 2, the offset is scaled by 0.4.
    return current + to * (max_distance_delta / std::sqrt(sqr_distance));
  }
  // The part of v along on_normal; zero when on_normal is zero.
  static Vector4 Project(Vector4 v, Vector4 on_normal) noexcept {
    float sqr = on_normal.SqrMagnitude();
    // Dividing by the squared length means on_normal need not be a unit vector: (3, 4, 0, 0) onto
    // (2, 0, 0, 0) scales by 6 / 4 and gives (3, 0, 0, 0).
    return sqr > 0.0f ? on_normal * (Dot(v, on_normal) / sqr) : Zero();
  }
};

std::ostream& operator<<(std::ostream& out, Vector4 v);

}  // namespace engine
