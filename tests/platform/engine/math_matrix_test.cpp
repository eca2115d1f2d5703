/*
 * Checks 4x4 matrices built from position, rotation and scale, along with their products,
 * inverses, determinants and element access. A shared set of placements feeds several tests, and
 * results are compared with the same transformation worked out another way, for example through a
 * quaternion and a vector sum. Vectors are columns, so the right-hand factor of a product applies
 * first.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/matrix4x4.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"

namespace engine_test {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

// Keeps the parts next to the matrix they produce, so a test can derive the expected result from
// the parts. The rotation is in Euler degrees.
struct Trs {
  Vector3 position;
  Vector3 euler;
  Vector3 scale;
  Matrix4x4 Matrix() const { return Matrix4x4::TRS(position, Quaternion::Euler(euler), scale); }
};

// Runs from the identity to a steep rotation with a negative x scale, so mirrored and uneven
// scaling are covered as well. One test picks entries 1 and 2 by index, so their positions matter.
const Trs kPlacements[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {2, 1, 1}},
    {{-5, 0.5f, 10}, {30, -45, 120}, {1, 3, 0.5f}},
    {{100, -200, 300}, {89, 10, -170}, {-1, 2, 4}},
};

TEST(MathMatrixTest, TrsScalesThenRotatesThenTranslates) {
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 1, 1});
  // (1, 0, 0) scales to (2, 0, 0), turns to (0, 0, -2) and moves by (1, 2, 3) to (1, 2, 1).
  // MultiplyVector leaves out the last step.
  EXPECT_EQ(m.MultiplyPoint3x4({1, 0, 0}), Vector3(1, 2, 1));
  EXPECT_EQ(m.MultiplyPoint({1, 0, 0}), Vector3(1, 2, 1));
  EXPECT_EQ(m.MultiplyVector({1, 0, 0}), Vector3(0, 0, -2));
  EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));

  for (const Trs& t : kPlacements) {
    Vector3 p(0.5f, -2, 7);
    Vector3 expected = Quaternion::Euler(t.euler) * Vector3::Scale(p, t.scale) + t.position;
    EXPECT_EQ(t.Matrix().MultiplyPoint3x4(p), expected) << t.position;
    EXPECT_EQ(Matrix4x4::Translate(t.position) * Matrix4x4::Rotate(Quaternion::Euler(t.euler)) *
                  Matrix4x4::Scale(t.scale),
              t.Matrix());
  }
}

TEST(MathMatrixTest, InverseOfTrsUndoesIt) {
  for (const Trs& t : kPlacements) {
    Matrix4x4 m = t.Matrix();
    // Both orders are checked, as matrix products do not commute in general.
    EXPECT_EQ(m.Inverse() * m, Matrix4x4::Identity()) << t.position;
    EXPECT_EQ(m * m.Inverse(), Matrix4x4::Identity()) << t.position;
    Vector3 p(3, -1, 2);
    EXPECT_EQ(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p) << t.position;
  }
}

TEST(MathMatrixTest, DeterminantAndSingularMatrices) {
  for (const Trs& t : kPlacements) {
    // Rotation and translation contribute a factor of 1, which leaves the product of the scales:
    // -1 * 2 * 4 = -8 for the last placement.
    EXPECT_NEAR(t.Matrix().Determinant(), t.scale.x * t.scale.y * t.scale.z, 1e-4f) << t.position;
  }
  Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(singular.Determinant(), 0.0f);
  // A matrix that flattens an axis has no inverse; the result is the zero matrix, which a caller
  // can test for.
  EXPECT_EQ(singular.Inverse(), Matrix4x4::Zero());
  EXPECT_EQ(Matrix4x4::Zero().Inverse(), Matrix4x4::Zero());

  // Rows swapped: the sign turns.
  Matrix4x4 swapped = Matrix4x4::Identity();
  swapped.SetRow(0, {0, 1, 0, 0});
  swapped.SetRow(1, {1, 0, 0, 0});
  EXPECT_EQ(swapped.Determinant(), -1.0f);
}

TEST(MathMatrixTest, ProductsComposeRightToLeft) {
  Matrix4x4 a = kPlacements[1].Matrix();
  Matrix4x4 b = kPlacements[2].Matrix();
  Vector3 p(1, 2, 3);
  EXPECT_EQ((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p)));
  EXPECT_EQ(a * Matrix4x4::Identity(), a);
  // The fourth component selects the kind of vector: 1 makes it a point that is translated, 0 a
  // direction that is not.
  EXPECT_EQ(a * Vector4(p, 1), Vector4(a.MultiplyPoint3x4(p), 1));
  EXPECT_EQ(a * Vector4(p, 0), Vector4(a.MultiplyVector(p), 0));
}

TEST(MathMatrixTest, MultiplyPointDividesByW) {
  Matrix4x4 m = Matrix4x4::Identity();
  m.SetRow(3, {0, 0, 1, 0});  // w = z: a bare perspective divide
  // The new last row makes w = 2, so (2, 4, 2) is halved to (1, 2, 1). The 3x4 variant ignores
  // that row and returns the point unchanged.
  EXPECT_EQ(m.MultiplyPoint({2, 4, 2}), Vector3(1, 2, 1));
  EXPECT_EQ(m.MultiplyPoint3x4({2, 4, 2}), Vector3(2, 4, 2));
}

TEST(MathMatrixTest, TransposeElementsAndIndexing) {
  Matrix4x4 m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Each element encodes its own place, row times 4 plus column, so mixed-up rows and columns
      // show at once: row 1 holds 4 to 7, column 1 holds 1, 5, 9, 13.
      m(r, c) = static_cast<float>(r * 4 + c);
    }
  }
  EXPECT_EQ(m.GetRow(1), Vector4(4, 5, 6, 7));
  EXPECT_EQ(m.GetColumn(1), Vector4(1, 5, 9, 13));
  Matrix4x4 t = m.Transpose();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(t(r, c), m(c, r));
    }
  }
  // A rotation's transpose is its inverse.
  Matrix4x4 rotation = Matrix4x4::Rotate(Quaternion::Euler(10, 20, 30));
  EXPECT_EQ(rotation.Transpose(), rotation.Inverse());

  m.SetColumn(0, {9, 9, 9, 9});
  EXPECT_EQ(m(2, 0), 9.0f);
  // Row and column are checked separately: an index outside 0 to 3 throws and does not run over
  // into a neighbouring row or column.
  EXPECT_THROW(m(4, 0), std::out_of_range);
  EXPECT_THROW(m(0, -1), std::out_of_range);
  EXPECT_THROW(m.GetRow(4), std::out_of_range);
  EXPECT_THROW(m.SetColumn(-1, {}), std::out_of_range);
}

}  // namespace
}  // namespace engine_test
