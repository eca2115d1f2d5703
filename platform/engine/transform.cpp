/*
 * Places objects in a tree and keeps that tree consistent. Only the local position, rotation and
 * scale are stored; world values are worked out on each call by recursing through the parents, and
 * world setters convert back to local ones. A list of siblings, either the parent's children or
 * the world's roots, owns the game objects, and its order is the sibling order. Reparenting goes
 * through SetParent, which checks, and MoveUnder, which changes the links.
 */
#include "platform/engine/transform.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

// Undoes a scale; an axis scaled to zero has no inverse and maps to zero.
Vector3 DivideByScale(Vector3 v, Vector3 scale) noexcept {
  return {scale.x != 0.0f ? v.x / scale.x : 0.0f, scale.y != 0.0f ? v.y / scale.y : 0.0f,
          scale.z != 0.0f ? v.z / scale.z : 0.0f};
}

}  // namespace

// Copies the local placement only; the original's parent and children are not taken over.
Transform::Transform(const Transform& other)
    : Component(other),
      local_position_(other.local_position_),
      local_rotation_(other.local_rotation_),
      local_scale_(other.local_scale_) {}

Transform::~Transform() = default;

// The copy constructor is protected, out of reach of make_shared.
std::shared_ptr<Transform> Transform::CloneTransform() const {
  return std::shared_ptr<Transform>(new Transform(*this));
}

// Copies local values, so the world placement matches only under an equally placed parent.
void Transform::TakePlacement(const Transform& previous) {
  local_position_ = previous.local_position_;
  local_rotation_ = previous.local_rotation_;
  local_scale_ = previous.local_scale_;
}

Vector3 Transform::Position() const noexcept {
  return parent_ != nullptr ? parent_->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(Vector3 position) noexcept {
  local_position_ = parent_ != nullptr ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const noexcept {
  return parent_ != nullptr ? parent_->Rotation() * local_rotation_ : local_rotation_;
}

void Transform::SetRotation(Quaternion rotation) noexcept {
  // Solves parent * local = rotation for local, hence the inverse on the left. Normalizing keeps
  // rounding errors from building up over repeated turns.
  Quaternion local = parent_ != nullptr ? Quaternion::Inverse(parent_->Rotation()) * rotation : rotation;
  local_rotation_ = local.Normalized();
}

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate when a
// rotated child sits under an unevenly scaled parent.
Vector3 Transform::LossyScale() const noexcept {
  return parent_ != nullptr ? Vector3::Scale(parent_->LossyScale(), local_scale_) : local_scale_;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) noexcept {
  SetPosition(position);
  SetRotation(rotation);
}

void Transform::SetRight(Vector3 direction) noexcept {
  SetRotation(Quaternion::FromToRotation(Vector3::Right(), direction));
}

void Transform::SetUp(Vector3 direction) noexcept {
  SetRotation(Quaternion::FromToRotation(Vector3::Up(), direction));
}

Matrix4x4 Transform::LocalToWorldMatrix() const noexcept {
  Matrix4x4 local = Matrix4x4::TRS(local_position_, local_rotation_, local_scale_);
  return parent_ != nullptr ? parent_->LocalToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(Vector3 point) const noexcept {
  // Scale, then rotation, then position, the same order as the TRS matrix. With position (10, 0,
  // 0), scale 2 and no rotation, the point (1, 0, 0) becomes (12, 0, 0).
  Vector3 in_parent = local_position_ + local_rotation_ * Vector3::Scale(local_scale_, point);
  return parent_ != nullptr ? parent_->TransformPoint(in_parent) : in_parent;
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const noexcept {
  // The inverse starts at the root: the parents are undone first, then this object's position,
  // rotation and scale, in the reverse order of TransformPoint.
  Vector3 in_parent = parent_ != nullptr ? parent_->InverseTransformPoint(point) : point;
  return DivideByScale(Quaternion::Inverse(local_rotation_) * (in_parent - local_position_), local_scale_);
}

Vector3 Transform::TransformVector(Vector3 vector) const noexcept {
  // A vector has no place, so the position is left out here and in the inverse.
  Vector3 in_parent = local_rotation_ * Vector3::Scale(local_scale_, vector);
  return parent_ != nullptr ? parent_->TransformVector(in_parent) : in_parent;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const noexcept {
  Vector3 in_parent = parent_ != nullptr ? parent_->InverseTransformVector(vector) : vector;
  return DivideByScale(Quaternion::Inverse(local_rotation_) * in_parent, local_scale_);
}

void Transform::Translate(Vector3 translation, Space relative_to) noexcept {
  // The offset is in world axes in both cases by the time it is added, since Position and
  // SetPosition work in world space.
  Vector3 offset = relative_to == Space::Self ? TransformDirection(translation) : translation;
  SetPosition(Position() + offset);
}

void Transform::Rotate(Vector3 euler_degrees, Space relative_to) noexcept {
  Quaternion turn = Quaternion::Euler(euler_degrees);
  if (relative_to == Space::Self) {
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left, as below, turns about the world's axes.
    SetLocalRotation(local_rotation_ * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relative_to) noexcept {
  Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  if (relative_to == Space::Self) {
    SetLocalRotation(local_rotation_ * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) noexcept {
  Quaternion turn = Quaternion::AngleAxis(degrees, axis);
  // Swings the offset from the pivot and then turns the object by the same amount, so it keeps the
  // same side towards the pivot. From (3, 0, 0), half a turn about z around (1, 0, 0) leads to
  // (-1, 0, 0).
  SetPosition(point + turn * (Position() - point));
  SetRotation(turn * Rotation());
}

void Transform::LookAt(Vector3 world_point, Vector3 world_up) noexcept {
  Vector3 direction = world_point - Position();
  if (direction.SqrMagnitude() == 0.0f) {
    return;  // no direction to look along
  }
  SetRotation(Quaternion::LookRotation(direction, world_up));
}

// Follows parent_ at the moment of the call, so the result changes meaning as soon as parent_ is
// assigned.
std::vector<std::shared_ptr<GameObject>>& Transform::SiblingList() const noexcept {
  return parent_ != nullptr ? parent_->children_ : GetGameObject().GetWorld().Roots();
}

void Transform::RemoveFromParent() noexcept {
  auto& siblings = SiblingList();
  GameObject* self = &GetGameObject();
  std::erase_if(siblings,
                [self](const std::shared_ptr<GameObject>& sibling) { return sibling.get() == self; });
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  // Setting the same parent again changes nothing, not even the place among the siblings.
  if (parent == parent_) {
    return;
  }
  GameObject& self = GetGameObject();
  if (parent != nullptr) {
    // A loop in the tree would make the recursion through the parents endless. Both checks come
    // before any change, so a throw leaves the tree as it was.
    if (parent == this || parent->IsChildOf(*this)) {
      throw std::invalid_argument("\"" + parent->GetGameObject().GetName() +
                                  "\" cannot become the parent of \"" + self.GetName() +
                                  "\": it is the object itself or one of its descendants");
    }
    if (&parent->GetWorld() != &self.GetWorld() || parent->GetGameObject().IsDestroyed()) {
      throw std::invalid_argument("the new parent of \"" + self.GetName() + "\" is not in its scene");
    }
  }
  MoveUnder(parent, world_position_stays);
  // Runs after the move, so that it sees the new parent; MoveUnder itself does not do this.
  self.UpdateActivity();
}

void Transform::MoveUnder(Transform* parent, bool world_position_stays) {
  // World values depend on the parent chain, so they must be read before parent_ changes.
  Vector3 position = Position();
  Quaternion rotation = Rotation();
  Vector3 scale = LossyScale();

  // The sibling list may hold the last owning pointer, and removing the object from it would then
  // destroy the object in the middle of the move.
  std::shared_ptr<GameObject> keep = std::static_pointer_cast<GameObject>(GetGameObject().shared_from_this());
  // Must come before parent_ is assigned, because it looks for the object in the old parent's
  // list. The push below then reaches the new one, at its end.
  RemoveFromParent();
  parent_ = parent;
  SiblingList().push_back(keep);

  if (world_position_stays) {
    SetRotation(rotation);
    SetPosition(position);
    // World scale 4 under a parent of scale 2 gives a local scale of 2; an axis the parent scales
    // to zero becomes 0. Without world_position_stays the local values are kept, so the object can
    // move in the world.
    local_scale_ = parent_ != nullptr ? DivideByScale(scale, parent_->LossyScale()) : scale;
  }
}

Transform& Transform::Root() noexcept {
  Transform* root = this;
  while (root->parent_ != nullptr) {
    root = root->parent_;
  }
  return *root;
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    throw std::out_of_range("child index " + std::to_string(index) + " is outside 0.." +
                            std::to_string(ChildCount() - 1));
  }
  return children_[static_cast<std::size_t>(index)]->GetTransform();
}

// Each step looks only at direct children and takes the first of a name, without trying a later
// namesake if the rest of the path fails. "a/b" is b under a; an empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) noexcept {
  Transform* current = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    Transform* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->GetName() == name) {
        next = &child->GetTransform();
        break;
      }
    }
    if (next == nullptr) {
      return nullptr;
    }
    current = next;
  }
  return current;
}

// Starts at the object itself, so a transform counts as its own child; SetParent's check for loops
// builds on this walk.
bool Transform::IsChildOf(const Transform& ancestor) const noexcept {
  for (const Transform* node = this; node != nullptr; node = node->parent_) {
    if (node == &ancestor) {
      return true;
    }
  }
  return false;
}

int Transform::GetSiblingIndex() const noexcept {
  const auto& siblings = SiblingList();
  const GameObject* self = FindGameObject();
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == self) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto& siblings = SiblingList();
  auto from = static_cast<std::size_t>(GetSiblingIndex());
  // The target is the index after the removal: moving A to 2 in [A, B, C, D] gives [B, C, A, D].
  // Clamping to size - 1 keeps it valid in the list that is one shorter.
  auto to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(siblings.size()) - 1));
  // This copy keeps the object alive while it is out of the list.
  std::shared_ptr<GameObject> self = siblings[from];
  siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(to), std::move(self));
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1);
}

void Transform::DetachChildren() {
  // SetParent removes the child from children_, which would invalidate an iterator, so the loop
  // takes the front one until none is left. The children join the end of the world's roots in
  // their old order.
  while (!children_.empty()) {
    children_.front()->GetTransform().SetParent(nullptr, true);
  }
}

}  // namespace engine
