#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/engine/rect.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// A transform laid out as a rectangle inside its parent's rectangle
// (docs/engine.md, "Rectangle layout"). Anchors are fractions of the parent
// rectangle, the pivot a fraction of this one. The anchored position is kept
// in the local position, so moving the transform moves the rectangle; a
// change of this rectangle keeps the anchored positions of the rectangles
// below it.
class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  RectTransform() = default;
  std::string_view TypeName() const noexcept override { return "RectTransform"; }

  Vector2 AnchorMin() const noexcept { return anchor_min_; }
  void SetAnchorMin(Vector2 anchor);
  Vector2 AnchorMax() const noexcept { return anchor_max_; }
  void SetAnchorMax(Vector2 anchor);
  Vector2 Pivot() const noexcept { return pivot_; }
  void SetPivot(Vector2 pivot);
  Vector2 SizeDelta() const noexcept { return size_delta_; }
  void SetSizeDelta(Vector2 size_delta);

  // The pivot's offset from the anchor reference point.
  Vector2 AnchoredPosition() const noexcept;
  void SetAnchoredPosition(Vector2 position);
  Vector3 AnchoredPosition3D() const noexcept;
  void SetAnchoredPosition3D(Vector3 position);

  // Lower-left and upper-right corners relative to their anchors.
  Vector2 OffsetMin() const noexcept;
  void SetOffsetMin(Vector2 offset);
  Vector2 OffsetMax() const noexcept;
  void SetOffsetMax(Vector2 offset);

  // The rectangle in local space, relative to the pivot.
  Rect GetRect() const noexcept;
  // Corners bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const noexcept;
  std::array<Vector3, 4> GetWorldCorners() const noexcept;

  // Covers the parent exactly: anchors at its corners, no offsets.
  void Stretch();
  // Sets the size along an axis as the anchors stand (size delta adjusted).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Every setter applies the layout at once, so there is nothing left to
  // force; callers that force an update before reading keep working.
  void ForceUpdateRectTransforms() noexcept {}

  // The parent's rectangle, empty at the origin when the parent is no
  // rectangle.
  Rect ParentRect() const noexcept;

 protected:
  RectTransform(const RectTransform& other) = default;
  std::shared_ptr<Transform> CloneTransform() const override;
  void TakePlacement(const Transform& previous) override;
  // Under a new parent the rectangles below keep their anchored positions,
  // and so does this one unless its world placement stays.
  void MoveUnder(Transform* parent, bool world_position_stays) override;

 private:
  // Where the anchored position is measured from, in the parent's space.
  Vector2 AnchorReference() const noexcept;
  // Runs change and keeps the anchored positions of every rectangle below
  // this one, and of this one when keep_own.
  template <class Change>
  void ChangeLayout(Change&& change, bool keep_own = true);

  Vector2 anchor_min_{0.5f, 0.5f};
  Vector2 anchor_max_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 size_delta_{100.0f, 100.0f};
};

}  // namespace engine
