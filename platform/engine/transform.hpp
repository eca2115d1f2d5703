#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/matrix4x4.hpp"
#include "platform/engine/quaternion.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

class GameObject;

// Whether a rotation or translation is about the object's own axes or the
// world's.
enum class Space { World, Self };

// Placement of a scene object: local position, rotation and scale relative to
// the parent, and the children it owns. World values are computed through the
// parent chain (left-handed, y up, z forward).
class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  std::string_view TypeName() const noexcept override { return "Transform"; }

  Vector3 LocalPosition() const noexcept { return local_position_; }
  void SetLocalPosition(Vector3 position) noexcept { local_position_ = position; }
  Quaternion LocalRotation() const noexcept { return local_rotation_; }
  void SetLocalRotation(Quaternion rotation) noexcept { local_rotation_ = rotation.Normalized(); }
  Vector3 LocalScale() const noexcept { return local_scale_; }
  void SetLocalScale(Vector3 scale) noexcept { local_scale_ = scale; }
  Vector3 LocalEulerAngles() const noexcept { return local_rotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) noexcept { local_rotation_ = Quaternion::Euler(degrees); }

  Vector3 Position() const noexcept;
  void SetPosition(Vector3 position) noexcept;
  Quaternion Rotation() const noexcept;
  void SetRotation(Quaternion rotation) noexcept;
  Vector3 EulerAngles() const noexcept { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) noexcept { SetRotation(Quaternion::Euler(degrees)); }
  // The world scale as far as a scale vector can express it (exact without
  // rotated non-uniform scales up the chain).
  Vector3 LossyScale() const noexcept;
  // Sets the position and rotation in world space at once.
  void SetPositionAndRotation(Vector3 position, Quaternion rotation) noexcept;

  // World directions of the local axes.
  Vector3 Forward() const noexcept { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const noexcept { return Rotation() * Vector3::Right(); }
  Vector3 Up() const noexcept { return Rotation() * Vector3::Up(); }
  // Turns the object so that the axis points along direction.
  void SetForward(Vector3 direction) noexcept { SetRotation(Quaternion::LookRotation(direction)); }
  void SetRight(Vector3 direction) noexcept;
  void SetUp(Vector3 direction) noexcept;

  Matrix4x4 LocalToWorldMatrix() const noexcept;
  Matrix4x4 WorldToLocalMatrix() const noexcept { return LocalToWorldMatrix().Inverse(); }

  // Local point, direction (rotation only) and vector (rotation and scale) to
  // world space, and back.
  Vector3 TransformPoint(Vector3 point) const noexcept;
  Vector3 InverseTransformPoint(Vector3 point) const noexcept;
  Vector3 TransformDirection(Vector3 direction) const noexcept { return Rotation() * direction; }
  Vector3 InverseTransformDirection(Vector3 direction) const noexcept {
    return Quaternion::Inverse(Rotation()) * direction;
  }
  Vector3 TransformVector(Vector3 vector) const noexcept;
  Vector3 InverseTransformVector(Vector3 vector) const noexcept;

  void Translate(Vector3 translation, Space relative_to = Space::Self) noexcept;
  // Euler rotation (z, x, y) about the object's own axes or the world's.
  void Rotate(Vector3 euler_degrees, Space relative_to = Space::Self) noexcept;
  void Rotate(Vector3 axis, float degrees, Space relative_to = Space::Self) noexcept;
  // Moves and turns the object about the world point and axis.
  void RotateAround(Vector3 point, Vector3 axis, float degrees) noexcept;
  // Points the forward axis at the world point, the up axis as near
  // world_up as it can.
  void LookAt(Vector3 world_point, Vector3 world_up = Vector3::Up()) noexcept;
  void LookAt(const Transform& target, Vector3 world_up = Vector3::Up()) noexcept {
    LookAt(target.Position(), world_up);
  }

  // Hierarchy. SetParent(nullptr) moves the object to the scene root. With
  // world_position_stays the world placement is kept (the local values change);
  // otherwise the local values are kept (a rectangle's anchored position
  // among them). Throws std::invalid_argument when the
  // parent is the object itself or one of its descendants.
  Transform* Parent() const noexcept { return parent_; }
  void SetParent(Transform* parent, bool world_position_stays = true);
  Transform& Root() noexcept;
  int ChildCount() const noexcept { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range for an index outside 0..ChildCount()-1.
  Transform& GetChild(int index) const;
  // The descendant at a slash-separated path of child names ("a/b/c"),
  // inactive ones included; the first child of each name wins. The empty path
  // is this transform; a missing child gives null.
  Transform* Find(std::string_view path) noexcept;
  bool IsChildOf(const Transform& ancestor) const noexcept;
  int GetSiblingIndex() const noexcept;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Moves every child to the scene root, keeping its world placement.
  void DetachChildren();

 protected:
  Transform(const Transform& other);
  // A copy of this transform's type and local placement for a cloned
  // hierarchy, without parent or children.
  virtual std::shared_ptr<Transform> CloneTransform() const;
  // Takes the placement of the transform being replaced (AddComponent of a
  // transform type).
  virtual void TakePlacement(const Transform& previous);
  // The move of SetParent once the new parent is checked; a rectangle
  // overrides it to keep its layout.
  virtual void MoveUnder(Transform* parent, bool world_position_stays);

 private:
  friend class GameObject;
  friend class World;

  // The list that holds this transform's object: the parent's children, or the
  // scene's roots. It belongs to the parent or the scene, so a const transform
  // reaches it too.
  std::vector<std::shared_ptr<GameObject>>& SiblingList() const noexcept;
  void RemoveFromParent() noexcept;

  Vector3 local_position_;
  Quaternion local_rotation_;
  Vector3 local_scale_ = Vector3::One();
  Transform* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
};

}  // namespace engine
