// Engine.Vector2, Engine.Vector3 and Engine.Vector4: copied values.

#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/engine/vector4.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// What the three vector types share.
template <class V>
void AddVectorMembers(scripting::Class<V>& type) {
  using scripting::Op;
  // A type passed here has to offer all the members named below, or the template does not compile.
  // Mul is registered twice so that the number may stand on either side: v * 2 uses the first
  // form, 2 * v the second. The operators take their operands by value and leave the originals
  // alone, while the index setter writes through a reference. Indexes reach the type's own
  // operator[] unchecked by this code. ToString gives the text of the stream operator.
  type.Property("magnitude", &V::Magnitude)
      .Property("sqrMagnitude", &V::SqrMagnitude)
      .Property("normalized", &V::Normalized)
      .Method("Normalize", &V::Normalize)
      .Method("ToString", [](const V& v) { return ToText(v); })
      .Indexer([](const V& v, int index) { return v[index]; },
               [](V& v, int index, float value) { v[index] = value; })
      .Operator(Op::Add, [](V a, V b) { return a + b; })
      .Operator(Op::Sub, [](V a, V b) { return a - b; })
      .Operator(Op::Unm, [](V a) { return -a; })
      .Operator(Op::Mul, [](V a, float s) { return a * s; })
      .Operator(Op::Mul, [](float s, V a) { return s * a; })
      .Operator(Op::Div, [](V a, float s) { return a / s; })
      .StaticProperty("zero", &V::Zero)
      .StaticProperty("one", &V::One)
      .Constant("kEpsilon", V::kEpsilon)
      .Static("Dot", &V::Dot)
      .Static("Distance", &V::Distance)
      .Static("Scale", &V::Scale)
      .Static("Min", &V::Min)
      .Static("Max", &V::Max)
      .Static("Lerp", &V::Lerp)
      .Static("LerpUnclamped", &V::LerpUnclamped)
      .Static("MoveTowards", &V::MoveTowards);
}

// Angle, SignedAngle, Reflect and ClampMagnitude are registered here and for Vector3 but not for
// Vector4, which is why they stay out of AddVectorMembers.
void RegisterVector2() {
  scripting::Class<Vector2> type("Engine.Vector2", scripting::kValueType);
  // A lambda stands in for the constructor because C++ can't take a constructor's address. Missing
  // trailing arguments become 0: Vector2(3) gives x 3 and y 0, and Vector2() gives two zeros.
  type.Constructor([](float x, float y) { return Vector2(x, y); }, scripting::Defaults(0.0f, 0.0f))
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .Method("Set",
              [](Vector2& v, float x, float y) {
                // v is a reference, so Set changes the vector it is called on instead of returning
                // a new one.
                v.x = x;
                v.y = y;
              })
      .StaticProperty("up", &Vector2::Up)
      .StaticProperty("down", &Vector2::Down)
      .StaticProperty("left", &Vector2::Left)
      .StaticProperty("right", &Vector2::Right)
      .Static("Angle", &Vector2::Angle)
      .Static("SignedAngle", &Vector2::SignedAngle)
      .Static("Reflect", &Vector2::Reflect)
      .Static("ClampMagnitude", &Vector2::ClampMagnitude)
      .Static("Perpendicular", &Vector2::Perpendicular);
  // The class object is kept in a named variable because AddVectorMembers takes a non-const
  // reference and adds to the same registration.
  AddVectorMembers(type);
}

// Adds to the shared members what needs a third axis, such as forward, back, Cross and
// ProjectOnPlane.
void RegisterVector3() {
  scripting::Class<Vector3> type("Engine.Vector3", scripting::kValueType);
  // As with Vector2, trailing arguments default to 0: Vector3(1, 2) gives z 0.
  type.Constructor([](float x, float y, float z) { return Vector3(x, y, z); },
                   scripting::Defaults(0.0f, 0.0f, 0.0f))
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Method("Set",
              [](Vector3& v, float x, float y, float z) {
                v.x = x;
                v.y = y;
                v.z = z;
              })
      .StaticProperty("up", &Vector3::Up)
      .StaticProperty("down", &Vector3::Down)
      .StaticProperty("left", &Vector3::Left)
      .StaticProperty("right", &Vector3::Right)
      .StaticProperty("forward", &Vector3::Forward)
      .StaticProperty("back", &Vector3::Back)
      .Static("Cross", &Vector3::Cross)
      .Static("Angle", &Vector3::Angle)
      .Static("SignedAngle", &Vector3::SignedAngle)
      .Static("RotateTowards", &Vector3::RotateTowards)
      .Static("Project", &Vector3::Project)
      .Static("ProjectOnPlane", &Vector3::ProjectOnPlane)
      .Static("Reflect", &Vector3::Reflect)
      .Static("ClampMagnitude", &Vector3::ClampMagnitude);
  AddVectorMembers(type);
}

// Has a smaller set of its own: no named directions and no angle functions.
void RegisterVector4() {
  scripting::Class<Vector4> type("Engine.Vector4", scripting::kValueType);
  // All four numbers default to 0, w included, so Vector4(1, 2, 3) has w 0.
  type.Constructor([](float x, float y, float z, float w) { return Vector4(x, y, z, w); },
                   scripting::Defaults(0.0f, 0.0f, 0.0f, 0.0f))
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w)
      .Method("Set", [](Vector4& v, float x, float y, float z, float w) { v = Vector4(x, y, z, w); })
      .Static("Project", &Vector4::Project);
  AddVectorMembers(type);
}

}  // namespace

// The one function here visible to other sources; a further vector type needs its own call in this
// list.
void RegisterVectors() {
  RegisterVector2();
  RegisterVector3();
  RegisterVector4();
}

}  // namespace exports
