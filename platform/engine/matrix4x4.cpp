/*
 * Builds, multiplies and inverts matrices held as four column vectors. A product runs the right
 * matrix's columns through the left one. Determinant and Inverse share one elimination routine,
 * which works on a row-ordered copy in double and so leaves the matrix itself untouched.
 */
#include "platform/engine/matrix4x4.hpp"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

void CheckIndex(int index, const char* what) {
  if (index < 0 || index > 3) {
    throw std::out_of_range(std::string("Matrix4x4 ") + what +
                            " index out of range: " + std::to_string(index));
  }
}

using Rows = double[4][4];

// Laid out by rows so that Eliminate can exchange two rows with a single swap.
void ToRows(const Matrix4x4& m, Rows& rows) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      rows[r][c] = m(r, c);
    }
  }
}

// Gauss-Jordan elimination with partial pivoting, in double. Turns `a` into
// the identity, applying the same row operations to `b` (when given), and
// returns the determinant of `a` (0 when singular, leaving both part-done).
double Eliminate(Rows& a, Rows* b) {
  // The product of the pivots, with the sign turned at each row swap. The identity with its first
  // two rows exchanged needs one swap and has pivots of 1, giving -1.
  double determinant = 1.0;
  for (int col = 0; col < 4; ++col) {
    // Dividing by the largest entry left in the column keeps rounding errors small. If even that
    // one is zero, the matrix is singular.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
        pivot = r;
      }
    }
    if (a[pivot][col] == 0.0) {
      return 0.0;
    }
    if (pivot != col) {
      std::swap(a[pivot], a[col]);
      if (b != nullptr) {
        std::swap((*b)[pivot], (*b)[col]);
      }
      determinant = -determinant;
    }
    // Copied first because a[col][col] becomes 1 during the loop, and the later columns would then
    // be divided by 1. The factor f below is copied for the same reason.
    double p = a[col][col];
    determinant *= p;
    for (int c = 0; c < 4; ++c) {
      a[col][c] /= p;
      if (b != nullptr) {
        (*b)[col][c] /= p;
      }
    }
    // Clears the column above the pivot as well as below it, so no back substitution is needed.
    for (int r = 0; r < 4; ++r) {
      if (r == col || a[r][col] == 0.0) {
        continue;
      }
      double f = a[r][col];
      for (int c = 0; c < 4; ++c) {
        a[r][c] -= f * a[col][c];
        if (b != nullptr) {
          (*b)[r][c] -= f * (*b)[col][c];
        }
      }
    }
  }
  return determinant;
}

}  // namespace

// The columns are the rotated axes, each multiplied by its scale, followed by the position. The
// formula expects a unit quaternion: a quarter turn about z has z = w = 0.7071, so zz = wz = 0.5,
// right is (0, 1, 0) and up is (-1, 0, 0).
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion q, Vector3 scale) noexcept {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Vector4 right(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f);
  Vector4 up(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f);
  Vector4 forward(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f);
  return {right * scale.x, up * scale.y, forward * scale.z, Vector4(position, 1.0f)};
}

float Matrix4x4::operator()(int row, int column) const {
  return GetColumn(column)[row];
}

float& Matrix4x4::operator()(int row, int column) {
  CheckIndex(column, "column");
  return columns_[column][row];
}

Vector4 Matrix4x4::GetColumn(int index) const {
  CheckIndex(index, "column");
  return columns_[index];
}

Vector4 Matrix4x4::GetRow(int index) const {
  CheckIndex(index, "row");
  return {columns_[0][index], columns_[1][index], columns_[2][index], columns_[3][index]};
}

void Matrix4x4::SetColumn(int index, Vector4 column) {
  CheckIndex(index, "column");
  columns_[index] = column;
}

void Matrix4x4::SetRow(int index, Vector4 row) {
  CheckIndex(index, "row");
  for (int c = 0; c < 4; ++c) {
    columns_[c][index] = row[c];
  }
}

// Each result column is a applied to a column of b, which is why b acts first on a vector.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept {
  return {a * b.columns_[0], a * b.columns_[1], a * b.columns_[2], a * b.columns_[3]};
}

// With an affine matrix w is 1 and MultiplyPoint3x4 gives the same point without the division.
Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const noexcept {
  Vector4 v = *this * Vector4(point, 1.0f);
  return v.ToVector3() / v.w;
}

float Matrix4x4::Determinant() const noexcept {
  Rows a;
  ToRows(*this, a);
  return static_cast<float>(Eliminate(a, nullptr));
}

Matrix4x4 Matrix4x4::Inverse() const noexcept {
  Rows a;
  ToRows(*this, a);
  Rows b = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  double determinant = Eliminate(a, &b);
  // Only an exact zero counts as singular, so a tiny determinant still yields an inverse with
  // large elements. Infinite or NaN elements can surface as a determinant that is not finite.
  if (determinant == 0.0 || !std::isfinite(determinant)) {
    return Zero();
  }
  Matrix4x4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The indices trade places because b is ordered by rows and the result by columns.
      result.columns_[c][r] = static_cast<float>(b[r][c]);
    }
  }
  return result;
}

Matrix4x4 Matrix4x4::Transpose() const noexcept {
  // The constructor takes columns, so passing rows transposes.
  return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)};
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m) {
  for (int r = 0; r < 4; ++r) {
    out << (r == 0 ? "[" : " ") << m.GetRow(r) << (r == 3 ? "]" : "\n");
  }
  return out;
}

}  // namespace engine
