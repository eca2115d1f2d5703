// Engine.Color32 and Engine.Matrix4x4: copied values.

#include <cstdint>
#include <string>

#include "platform/engine/color.hpp"
#include "platform/engine/matrix4x4.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Color;
using engine::Color32;
using engine::Matrix4x4;
using engine::Vector3;
using engine::Vector4;

// Channels from scripts are clamped to 0..255.
std::uint8_t Channel(int value) {
  // The range test comes before the cast, because the cast alone would wrap: 300 would become 44
  // and -5 would become 251, where this gives 255 and 0.
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Constructor and setters both go through Channel, so a script cannot get a wrapped channel by
// either way. Getters widen to int because std::uint8_t is a character type and could be taken for
// text. The color property has no setter and returns a converted copy, so changing that copy
// leaves the Color32 as it was.
void RegisterColor32() {
  scripting::Class<Color32>("Engine.Color32", scripting::kValueType)
      .Constructor([] { return Color32(); })
      .Constructor(
          [](int r, int g, int b, int a) { return Color32(Channel(r), Channel(g), Channel(b), Channel(a)); })
      .Constructor([](Color color) { return Color32(color); })
      .Property(
          "r", [](const Color32& c) { return int{c.r}; }, [](Color32& c, int v) { c.r = Channel(v); })
      .Property(
          "g", [](const Color32& c) { return int{c.g}; }, [](Color32& c, int v) { c.g = Channel(v); })
      .Property(
          "b", [](const Color32& c) { return int{c.b}; }, [](Color32& c, int v) { c.b = Channel(v); })
      .Property(
          "a", [](const Color32& c) { return int{c.a}; }, [](Color32& c, int v) { c.a = Channel(v); })
      .Property("color", [](const Color32& c) { return Color(c); })
      .Method("ToString", [](const Color32& c) { return ToText(c); })
      .Static("Lerp", &Color32::Lerp)
      .Static("LerpUnclamped", &Color32::LerpUnclamped);
}

void RegisterMatrix4x4() {
  using scripting::Op;
  // Kept in a named variable, because the loop below goes on adding properties after the chain
  // ends.
  scripting::Class<Matrix4x4> type("Engine.Matrix4x4", scripting::kValueType);
  // Op::Mul is registered twice with a matrix on the left: a matrix on the right gives the product
  // of both, a Vector4 gives the transformed vector. The determinant, inverse and transpose
  // properties have no setter.
  type.Constructor([] { return Matrix4x4(); })
      .Constructor([](Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3) { return Matrix4x4(c0, c1, c2, c3); })
      .StaticProperty("identity", &Matrix4x4::Identity)
      .StaticProperty("zero", &Matrix4x4::Zero)
      .Static("TRS", &Matrix4x4::TRS)
      .Static("Translate", &Matrix4x4::Translate)
      .Static("Rotate", &Matrix4x4::Rotate)
      .Static("Scale", &Matrix4x4::Scale)
      .Method("GetColumn", &Matrix4x4::GetColumn)
      .Method("GetRow", &Matrix4x4::GetRow)
      .Method("SetColumn", &Matrix4x4::SetColumn)
      .Method("SetRow", &Matrix4x4::SetRow)
      .Method("GetPosition", &Matrix4x4::GetPosition)
      .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint)
      .Method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4)
      .Method("MultiplyVector", &Matrix4x4::MultiplyVector)
      .Property("determinant", &Matrix4x4::Determinant)
      .Property("inverse", &Matrix4x4::Inverse)
      .Property("transpose", &Matrix4x4::Transpose)
      .Method("ToString", [](const Matrix4x4& m) { return ToText(m); })
      .Operator(Op::Mul, [](const Matrix4x4& a, const Matrix4x4& b) { return a * b; })
      .Operator(Op::Mul, [](const Matrix4x4& m, Vector4 v) { return m * v; });
  // m00 .. m33: row, then column.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Row 1 and column 3 make "m13", and the two loops add 16 such properties. The lambdas
      // capture row and column by value, since they are called after the loop variables are gone;
      // the setter writes through the reference that m(row, column) yields.
      type.Property(
          "m" + std::to_string(row) + std::to_string(column),
          [row, column](const Matrix4x4& m) { return m(row, column); },
          [row, column](Matrix4x4& m, float value) { m(row, column) = value; });
    }
  }
}

}  // namespace

void RegisterColor32AndMatrix4x4() {
  RegisterColor32();
  RegisterMatrix4x4();
}

}  // namespace exports
