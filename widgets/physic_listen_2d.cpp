/*
 * Passes 2D contacts on to the callbacks scripts have set, and drops a contact whose callback is
 * empty. Collision contacts are repacked with collider handles, while trigger contacts hand over
 * the other collider as a plain pointer.
 */
#include "widgets/physic_listen_2d.hpp"

#include "platform/engine/game_object.hpp"

// Resolves the handle on every call, so the answer turns to none once the other collider is
// destroyed.
engine::GameObject* PhysicCollision2D::GameObject() const noexcept {
  const engine::Collider2D* other = collider.Get();
  return other != nullptr ? other->FindGameObject() : nullptr;
}

engine::Transform* PhysicCollision2D::Transform() const noexcept {
  engine::GameObject* object = GameObject();
  return object != nullptr ? &object->GetTransform() : nullptr;
}

void PhysicListen2D::ClearCallback() noexcept {
  CB_OnCollisionEnter = nullptr;
  CB_OnCollisionExit = nullptr;
  CB_OnTriggerEnter = nullptr;
  CB_OnTriggerExit = nullptr;
  CB_OnTriggerStay = nullptr;
}

void PhysicListen2D::OnCollisionEnter2D(const engine::Collision2D& collision) {
  Relay(CB_OnCollisionEnter, collision);
}

void PhysicListen2D::OnCollisionExit2D(const engine::Collision2D& collision) {
  Relay(CB_OnCollisionExit, collision);
}

void PhysicListen2D::Relay(const CollisionCallback& callback, const engine::Collision2D& collision) {
  if (callback) {
    const CollisionCallback call = callback;  // the callback may replace the field
    call(PhysicCollision2D{engine::MakeHandle(collision.collider),
                           engine::MakeHandle(collision.otherCollider)});
  }
}

void PhysicListen2D::Relay(const TriggerCallback& callback, engine::Collider2D& other) {
  if (callback) {
    // Copied for the same reason as in the collision overload: the field may change during the
    // call.
    const TriggerCallback call = callback;
    call(&other);
  }
}
