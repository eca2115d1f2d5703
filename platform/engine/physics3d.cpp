/*
 * Forwards a body's position and rotation to its object's transform, which holds the only copy, so
 * the two cannot drift apart.
 */
#include "platform/engine/physics3d.hpp"

#include "platform/engine/transform.hpp"

namespace engine {

Vector3 Rigidbody::Position() const {
  return GetTransform().Position();
}

void Rigidbody::SetPosition(Vector3 position) {
  GetTransform().SetPosition(position);
}

Quaternion Rigidbody::Rotation() const {
  return GetTransform().Rotation();
}

void Rigidbody::SetRotation(Quaternion rotation) {
  GetTransform().SetRotation(rotation);
}

}  // namespace engine
