#pragma once

#include <iosfwd>

#include "platform/engine/quaternion.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine {

// A 4x4 float matrix acting on column vectors: M * v, so in A * B the matrix B
// applies first. Stored column by column.
class Matrix4x4 {
 public:
  // Zero matrix.
  constexpr Matrix4x4() noexcept = default;
  constexpr Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3) noexcept
      : columns_{column0, column1, column2, column3} {}

  static constexpr Matrix4x4 Zero() noexcept { return {}; }
  static constexpr Matrix4x4 Identity() noexcept {
    return {{1.0f, 0.0f, 0.0f, 0.0f},
            {0.0f, 1.0f, 0.0f, 0.0f},
            {0.0f, 0.0f, 1.0f, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}};
  }
  // Scales first, then rotates, then translates.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) noexcept;
  static Matrix4x4 Translate(Vector3 offset) noexcept {
    return TRS(offset, Quaternion::Identity(), Vector3::One());
  }
  static Matrix4x4 Rotate(Quaternion rotation) noexcept {
    return TRS(Vector3::Zero(), rotation, Vector3::One());
  }
  static Matrix4x4 Scale(Vector3 scale) noexcept {
    return TRS(Vector3::Zero(), Quaternion::Identity(), scale);
  }

  // Element at row, column (0..3 each); throws std::out_of_range otherwise.
  float operator()(int row, int column) const;
  float& operator()(int row, int column);
  // Column and row by index 0..3; throw std::out_of_range otherwise.
  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);
  // The translation part.
  constexpr Vector3 GetPosition() const noexcept { return columns_[3].ToVector3(); }

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept;
  friend constexpr Vector4 operator*(const Matrix4x4& m, Vector4 v) noexcept {
    return m.columns_[0] * v.x + m.columns_[1] * v.y + m.columns_[2] * v.z + m.columns_[3] * v.w;
  }
  // Elements equal within the tolerance of Vector4, column by column.
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) noexcept {
    return a.columns_[0] == b.columns_[0] && a.columns_[1] == b.columns_[1] &&
           a.columns_[2] == b.columns_[2] && a.columns_[3] == b.columns_[3];
  }

  // A point through the full matrix, divided by the resulting w (projections).
  Vector3 MultiplyPoint(Vector3 point) const noexcept;
  // A point through an affine matrix: the bottom row is taken as (0, 0, 0, 1).
  constexpr Vector3 MultiplyPoint3x4(Vector3 point) const noexcept {
    return (columns_[0] * point.x + columns_[1] * point.y + columns_[2] * point.z + columns_[3]).ToVector3();
  }
  // A direction: rotation and scale only, no translation.
  constexpr Vector3 MultiplyVector(Vector3 direction) const noexcept {
    return (columns_[0] * direction.x + columns_[1] * direction.y + columns_[2] * direction.z).ToVector3();
  }

  float Determinant() const noexcept;
  // The inverse; the zero matrix when this one is singular (or not finite).
  Matrix4x4 Inverse() const noexcept;
  Matrix4x4 Transpose() const noexcept;

 private:
  Vector4 columns_[4];
};

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m);

}  // namespace engine
