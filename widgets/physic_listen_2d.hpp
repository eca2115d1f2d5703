#pragma once

#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/physics2d.hpp"

// A 2D contact as scripts receive it. Unlike the engine's record it holds
// the colliders by handle, so one a script keeps past the call reads them as
// none once they are destroyed.
struct PhysicCollision2D {
  engine::Handle<engine::Collider2D> collider;       // the other object's
  engine::Handle<engine::Collider2D> otherCollider;  // this object's

  // The other object and its transform, or none.
  engine::GameObject* GameObject() const noexcept;
  engine::Transform* Transform() const noexcept;
};

// Hands the 2D contacts of its object's colliders to callbacks scripts set.
class PhysicListen2D : public engine::Cloneable<PhysicListen2D>, public engine::Contact2DHandler {
 public:
  PhysicListen2D() = default;
  // A clone starts without callbacks.
  PhysicListen2D(const PhysicListen2D& other) : Cloneable(other) {}
  using CollisionCallback = engine::Callback<void(const PhysicCollision2D&)>;
  using TriggerCallback = engine::Callback<void(engine::Collider2D*)>;

  std::string_view TypeName() const noexcept override { return "PhysicListen2D"; }

  // Destruction leaves the callbacks set; scripts clear them with this.
  void ClearCallback() noexcept;

  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnCollisionExit2D(const engine::Collision2D& collision) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override { Relay(CB_OnTriggerEnter, other); }
  void OnTriggerExit2D(engine::Collider2D& other) override { Relay(CB_OnTriggerExit, other); }
  void OnTriggerStay2D(engine::Collider2D& other) override { Relay(CB_OnTriggerStay, other); }

  CollisionCallback CB_OnCollisionEnter;
  CollisionCallback CB_OnCollisionExit;
  TriggerCallback CB_OnTriggerEnter;
  TriggerCallback CB_OnTriggerExit;
  TriggerCallback CB_OnTriggerStay;

 private:
  static void Relay(const CollisionCallback& callback, const engine::Collision2D& collision);
  static void Relay(const TriggerCallback& callback, engine::Collider2D& other);
};
