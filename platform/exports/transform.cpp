// Engine.Transform and Engine.Space.

#include <optional>

#include "platform/engine/transform.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// Most members bind the engine's method directly. Lambdas appear where the script form differs
// from the C++ one: to choose between overloads, to build a vector from loose numbers, or to turn
// the reference from Root() into a pointer.
void RegisterTransform() {
  using engine::Space;
  using engine::Transform;
  using engine::Vector3;
  using scripting::Defaults;

  // Registered ahead of the class because Translate and Rotate below use Space::Self as a default
  // argument.
  scripting::Enum<Space>("Engine.Space").Value("World", Space::World).Value("Self", Space::Self);

  // ComponentClass also stores a matcher, so a lookup by Engine.Transform accepts objects by
  // dynamic_cast. Properties given one function, such as lossyScale, root and childCount, can't be
  // assigned. Assigning parent calls SetParent with one argument and leaves the second to the C++
  // default, whereas the script method SetParent fills in true.
  ComponentClass<Transform>("Engine.Transform")
      .Base<engine::Component>()
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
      .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("lossyScale", &Transform::LossyScale)
      .Property("forward", &Transform::Forward, &Transform::SetForward)
      .Property("right", &Transform::Right, &Transform::SetRight)
      .Property("up", &Transform::Up, &Transform::SetUp)
      .Property("parent", &Transform::Parent,
                [](Transform& self, Transform* parent) { self.SetParent(parent); })
      .Property("root", [](Transform& self) { return &self.Root(); })
      .Property("childCount", &Transform::ChildCount)
      .Method("SetParent", &Transform::SetParent, Defaults(true))
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("IsChildOf", &Transform::IsChildOf)
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren)
      .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
      .Method("TransformDirection", &Transform::TransformDirection)
      .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
      .Method("TransformVector", &Transform::TransformVector)
      .Method("InverseTransformVector", &Transform::InverseTransformVector)
      .Method("Translate", &Transform::Translate, Defaults(Space::Self))
      .Method(
          "Translate",
          [](Transform& self, float x, float y, float z, Space relative_to) {
            // Gathers the numbers and hands over to the vector form: Translate(1, 0, 0) becomes
            // the vector {1, 0, 0} with Space::Self.
            self.Translate({x, y, z}, relative_to);
          },
          Defaults(Space::Self))
      // Space values are plain integers, so Rotate(vector, number) always
      // means an axis and an angle; Euler angles in world space take the
      // Rotate(x, y, z, space) form.
      .Method("Rotate", [](Transform& self, Vector3 euler_degrees) { self.Rotate(euler_degrees); })
      .Method(
          "Rotate",
          [](Transform& self, Vector3 axis, float degrees, Space relative_to) {
            // Rotate(axis, 90) arrives here with degrees 90 and Space::Self; a third argument
            // picks another space.
            self.Rotate(axis, degrees, relative_to);
          },
          Defaults(Space::Self))
      .Method(
          "Rotate",
          [](Transform& self, float x, float y, float z, Space relative_to) {
            // The three numbers are Euler angles in degrees, not an axis: Rotate(0, 90, 0) passes
            // on {0, 90, 0} with Space::Self.
            self.Rotate({x, y, z}, relative_to);
          },
          Defaults(Space::Self))
      .Method("RotateAround", &Transform::RotateAround)
      .Method("LookAt", [](Transform& self, Vector3 point,
                           std::optional<Vector3> up) { self.LookAt(point, up.value_or(Vector3::Up())); })
      .Method("LookAt", [](Transform& self, const Transform& target, std::optional<Vector3> up) {
        // In both LookAt forms an absent up vector becomes Vector3::Up(). The target is a
        // reference, so this form needs an actual transform, while the one above takes a bare
        // point.
        self.LookAt(target, up.value_or(Vector3::Up()));
      });
}

}  // namespace exports
