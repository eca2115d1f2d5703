// Engine.Quaternion: a copied value; q * q composes, q * v rotates.

#include <optional>

#include "platform/engine/quaternion.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// Exposes quaternion arithmetic to scripts as a value type. Component fields, the indexer and the
// mutating members write to the script's own copy, while the operators and static functions return
// new values. Overloads are told apart by argument types, which lets one multiply operator serve
// both composition and vector rotation. The vector type used for axes, directions and Euler angles
// must already be registered, which the vector group does first.
void RegisterQuaternion() {
  using engine::Quaternion;
  using engine::Vector3;
  using scripting::Op;
  // Being a value type, a quaternion read from another object is a copy: changing its x leaves
  // that object alone until the script assigns the whole value back. Setting eulerAngles rebuilds
  // all four components from the angles in degrees, so earlier changes to x, y, z or w are lost.
  // The constructor without arguments gives the native default, and normalized returns a new value
  // where Normalize works in place. The out parameters of ToAngleAxis become script results:
  // angle, then axis.
  scripting::Class<Quaternion>("Engine.Quaternion", scripting::kValueType)
      .Constructor([] { return Quaternion(); })
      .Constructor([](float x, float y, float z, float w) { return Quaternion(x, y, z, w); })
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w)
      .Property("eulerAngles", &Quaternion::EulerAngles,
                [](Quaternion& q, Vector3 degrees) { q = Quaternion::Euler(degrees); })
      .Property("normalized", &Quaternion::Normalized)
      .Method("Normalize", &Quaternion::Normalize)
      .Method("Set", [](Quaternion& q, float x, float y, float z, float w) { q = Quaternion(x, y, z, w); })
      // The angle first, then the axis (output values in declaration order).
      .Method("ToAngleAxis", [](const Quaternion& q, float& degrees,
                                scripting::Out<Vector3> axis) { q.ToAngleAxis(degrees, *axis); })
      .Method("ToString", [](const Quaternion& q) { return ToText(q); })
      .Indexer([](const Quaternion& q, int index) { return q[index]; },
               [](Quaternion& q, int index, float value) { q[index] = value; })
      .Operator(Op::Mul, [](Quaternion a, Quaternion b) { return a * b; })
      .Operator(Op::Mul, [](Quaternion q, Vector3 v) { return q * v; })
      .StaticProperty("identity", &Quaternion::Identity)
      .Constant("kEpsilon", Quaternion::kEpsilon)
      .Static("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
      .Static("Euler", [](Vector3 degrees) { return Quaternion::Euler(degrees); })
      .Static("AngleAxis", &Quaternion::AngleAxis)
      .Static("FromToRotation", &Quaternion::FromToRotation)
      .Static("LookRotation",
              [](Vector3 forward, std::optional<Vector3> up) {
                // An up direction left out becomes the world's up vector. The optional keeps that
                // case distinct from an explicit zero vector, which is passed on as given.
                return Quaternion::LookRotation(forward, up.value_or(Vector3::Up()));
              })
      .Static("RotateTowards", &Quaternion::RotateTowards)
      .Static("Angle", &Quaternion::Angle)
      .Static("Slerp", &Quaternion::Slerp)
      .Static("SlerpUnclamped", &Quaternion::SlerpUnclamped)
      .Static("Lerp", &Quaternion::Lerp)
      .Static("LerpUnclamped", &Quaternion::LerpUnclamped)
      .Static("Dot", &Quaternion::Dot)
      .Static("Inverse", &Quaternion::Inverse);
}

}  // namespace exports
