/*
 * Declares a 3D body and 3D collider shapes as plain component data. The body's placement lives in
 * its object's transform, while the other settings are stored in the components and handed back
 * unchanged. The setters check nothing, so a negative mass, size or radius is kept as given.
 */
#pragma once

#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// A 3D body. There is no 3D simulation: the body's position and rotation are
// its object's world placement, so setting them moves the object at once.
class Rigidbody : public Cloneable<Rigidbody> {
 public:
  std::string_view TypeName() const noexcept override { return "Rigidbody"; }

  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);

  // Only a stored value: setting it does not move the object, unlike SetPosition.
  Vector3 Velocity() const noexcept { return velocity_; }
  void SetVelocity(Vector3 velocity) noexcept { velocity_ = velocity; }
  float Mass() const noexcept { return mass_; }
  void SetMass(float mass) noexcept { mass_ = mass; }
  bool IsKinematic() const noexcept { return is_kinematic_; }
  void SetIsKinematic(bool kinematic) noexcept { is_kinematic_ = kinematic; }
  bool UseGravity() const noexcept { return use_gravity_; }
  void SetUseGravity(bool use) noexcept { use_gravity_ = use; }

 private:
  Vector3 velocity_;
  float mass_ = 1.0f;
  bool is_kinematic_ = false;
  bool use_gravity_ = true;
};

// A 3D collider shape, with its centre in the object's local space.
class Collider : public Component {
 public:
  std::string_view TypeName() const noexcept override { return "Collider"; }
  bool IsTrigger() const noexcept { return is_trigger_; }
  void SetIsTrigger(bool is_trigger) noexcept { is_trigger_ = is_trigger; }

 protected:
  // Protected, so a collider is created or copied only as part of a derived shape such as
  // BoxCollider.
  Collider() = default;
  Collider(const Collider&) = default;

 private:
  bool is_trigger_ = false;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
 public:
  std::string_view TypeName() const noexcept override { return "BoxCollider"; }
  Vector3 Center() const noexcept { return center_; }
  void SetCenter(Vector3 center) noexcept { center_ = center; }
  Vector3 Size() const noexcept { return size_; }
  void SetSize(Vector3 size) noexcept { size_ = size; }

 private:
  Vector3 center_;
  // One unit along each axis until set, with the centre held separately.
  Vector3 size_ = Vector3::One();
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
 public:
  std::string_view TypeName() const noexcept override { return "SphereCollider"; }
  Vector3 Center() const noexcept { return center_; }
  void SetCenter(Vector3 center) noexcept { center_ = center; }
  float Radius() const noexcept { return radius_; }
  void SetRadius(float radius) noexcept { radius_ = radius; }

 private:
  Vector3 center_;
  // Gives a diameter of 1, the same width as the default BoxCollider.
  float radius_ = 0.5f;
};

}  // namespace engine
