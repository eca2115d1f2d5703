/*
 * Places rectangles inside parent rectangles by turning anchors, pivot and size delta into a local
 * position and a size. Only the local position is stored; the anchored position and offsets are
 * derived from it through AnchorReference. Changing a rectangle moves the reference points of its
 * children, so the layout setters go through ChangeLayout, which records anchored positions,
 * applies the change and writes the positions back.
 */
#include "platform/engine/rect_transform.hpp"

#include <utility>
#include <vector>

#include "platform/engine/game_object.hpp"

namespace engine {

namespace {

// Appends parents before children. The descent stops at a child that is not a RectTransform: a
// rectangle under it sees an empty parent rectangle, so its reference point cannot shift.
void CollectRects(RectTransform& rect, std::vector<std::pair<RectTransform*, Vector3>>& out) {
  out.emplace_back(&rect, rect.AnchoredPosition3D());
  for (int i = 0; i < rect.ChildCount(); ++i) {
    if (auto* child = dynamic_cast<RectTransform*>(&rect.GetChild(i))) {
      CollectRects(*child, out);
    }
  }
}

}  // namespace

// The positions must be read before change runs, since they depend on the old layout. For a child
// anchored at the left edge with anchored x 10, a centred parent growing from 200 to 300 wide
// moves the reference from -100 to -150 and the local x from -90 to -140.
template <class Change>
void RectTransform::ChangeLayout(Change&& change, bool keep_own) {
  std::vector<std::pair<RectTransform*, Vector3>> kept;
  CollectRects(*this, kept);
  change();
  // Parents first: a child's reference point depends on its parent's rectangle.
  for (auto& [rect, anchored] : kept) {
    if (rect != this || keep_own) {
      rect->SetLocalPosition(Vector3(rect->AnchorReference() + anchored.ToVector2(), anchored.z));
    }
  }
}

void RectTransform::MoveUnder(Transform* parent, bool world_position_stays) {
  ChangeLayout([&] { Transform::MoveUnder(parent, world_position_stays); }, !world_position_stays);
}

std::shared_ptr<Transform> RectTransform::CloneTransform() const {
  // The copy constructor is protected, which std::make_shared could not reach.
  return std::shared_ptr<Transform>(new RectTransform(*this));
}

void RectTransform::TakePlacement(const Transform& previous) {
  Transform::TakePlacement(previous);
  // A previous transform that is no rectangle leaves the anchors, pivot and size delta as they
  // are.
  if (const auto* rect = dynamic_cast<const RectTransform*>(&previous)) {
    anchor_min_ = rect->anchor_min_;
    anchor_max_ = rect->anchor_max_;
    pivot_ = rect->pivot_;
    size_delta_ = rect->size_delta_;
  }
}

Rect RectTransform::ParentRect() const noexcept {
  if (const auto* parent = dynamic_cast<const RectTransform*>(Parent())) {
    return parent->GetRect();
  }
  return {};
}

// Between separated anchors the pivot picks the point. With a parent spanning -100 to 100, anchors
// 0.25 and 0.75 and pivot 1, the fraction is 0.75 and the reference is 50. When the anchors
// coincide the pivot has no effect.
Vector2 RectTransform::AnchorReference() const noexcept {
  Rect parent = ParentRect();
  Vector2 fraction{anchor_min_.x + (anchor_max_.x - anchor_min_.x) * pivot_.x,
                   anchor_min_.y + (anchor_max_.y - anchor_min_.y) * pivot_.y};
  return parent.Min() + Vector2::Scale(parent.Size(), fraction);
}

Vector2 RectTransform::AnchoredPosition() const noexcept {
  return LocalPosition().ToVector2() - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  SetLocalPosition(Vector3(AnchorReference() + position, LocalPosition().z));
}

Vector3 RectTransform::AnchoredPosition3D() const noexcept {
  return Vector3(AnchoredPosition(), LocalPosition().z);
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
  SetLocalPosition(Vector3(AnchorReference() + position.ToVector2(), position.z));
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
  ChangeLayout([&] { anchor_min_ = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
  ChangeLayout([&] { anchor_max_ = anchor; });
}

void RectTransform::SetPivot(Vector2 pivot) {
  ChangeLayout([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 size_delta) {
  ChangeLayout([&] { size_delta_ = size_delta; });
}

Vector2 RectTransform::OffsetMin() const noexcept {
  return AnchoredPosition() - Vector2::Scale(size_delta_, pivot_);
}

Vector2 RectTransform::OffsetMax() const noexcept {
  return AnchoredPosition() + Vector2::Scale(size_delta_, Vector2::One() - pivot_);
}

// Moves one corner and leaves the opposite one. With pivot 0.5, size delta 100 and anchored
// position 0, raising the minimum from -50 to -30 gives size delta 80 and anchored position 10, so
// the maximum stays 50.
void RectTransform::SetOffsetMin(Vector2 offset) {
  Vector2 change = offset - OffsetMin();
  // Computed before SetSizeDelta, because OffsetMin and the change are relative to the old size.
  Vector2 anchored = AnchoredPosition() + Vector2::Scale(change, Vector2::One() - pivot_);
  SetSizeDelta(size_delta_ - change);
  SetAnchoredPosition(anchored);
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  Vector2 change = offset - OffsetMax();
  Vector2 anchored = AnchoredPosition() + Vector2::Scale(change, pivot_);
  SetSizeDelta(size_delta_ + change);
  SetAnchoredPosition(anchored);
}

Rect RectTransform::GetRect() const noexcept {
  Vector2 parent_size = ParentRect().Size();
  // The anchors' share of the parent plus the size delta: a parent 200 wide, anchors 0 and 1 and
  // delta -20 give 180. ParentRect calls GetRect on the parent, so this walks up the chain of
  // rectangles.
  Vector2 size = Vector2::Scale(parent_size, anchor_max_ - anchor_min_) + size_delta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const noexcept {
  Rect rect = GetRect();
  return {Vector3(rect.XMin(), rect.YMin()), Vector3(rect.XMin(), rect.YMax()),
          Vector3(rect.XMax(), rect.YMax()), Vector3(rect.XMax(), rect.YMin())};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const noexcept {
  std::array<Vector3, 4> corners = GetLocalCorners();
  for (Vector3& corner : corners) {
    corner = TransformPoint(corner);
  }
  return corners;
}

void RectTransform::Stretch() {
  ChangeLayout([&] {
    anchor_min_ = Vector2::Zero();
    anchor_max_ = Vector2::One();
    size_delta_ = Vector2::Zero();
  });
  // ChangeLayout has just restored the old anchored position, so it is zeroed afterwards; z is
  // kept.
  SetAnchoredPosition(Vector2::Zero());
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int index = static_cast<int>(axis);
  Vector2 parent_size = ParentRect().Size();
  Vector2 delta = size_delta_;
  // Solves GetRect's size formula for the delta: size 150 in a parent of 200 with anchors 0.25 and
  // 0.75 needs 150 - 100 = 50.
  delta[index] = size - parent_size[index] * (anchor_max_[index] - anchor_min_[index]);
  SetSizeDelta(delta);
}

}  // namespace engine
