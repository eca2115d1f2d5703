#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/tween.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace Brem {

// A drag-driven carousel: a fixed row (or column) of item objects shows a
// sliding window onto a longer list of data. Dragging slides every item
// toward its neighbour's slot; 95 % of the spacing moves the window by one
// entry. Releasing settles with a short slide. Items are refilled, never made.
//
// Slot i shows data index mCurBeginIndex - mBeginUIIndex + i, visible when it
// is within 0 .. mDataCount - 1.
class UIListX : public engine::Component,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler {
 public:
  using DragDelegate = engine::Callback<void(engine::PointerEventData& eventData)>;
  using SetItemFunc = engine::Callback<void(engine::Transform& item, int dataIndex, int uiIndex)>;
  using SetItemEdge = engine::Callback<void(int beginIndex)>;

  static constexpr float kSettleSeconds = 0.3f;
  static constexpr float kMoveSeconds = 0.25f;

  std::string_view TypeName() const noexcept override { return "UIListX"; }

  // The layout capture: the slots' world positions and local scales, then
  // SetCamera with Game.GameData's UI camera (else the main camera). Runs
  // once before the first frame; scripts may call it again after changing
  // mItemList. Fewer than two items log an error and leave the spacing 0,
  // so the list stays still.
  void Start() override;
  // mItemIntervalSize: the distance of slots 0 and 1 projected by CAMERA
  // (pixels, and the depth in world units); 0 with fewer than two slots.
  void SetCamera(engine::Camera& camera);
  // Drops the three drag delegates and the three fill callbacks.
  void Clear();

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  // One drag step; nothing at all while mBanDrag is set.
  void OnDrag(engine::PointerEventData& eventData) override;
  // The settle: slides on to the next entry past 15 % of the spacing (within
  // the bounds), else back. Not blocked by a running animation.
  void OnEndDrag(engine::PointerEventData& eventData) override;

  // Sets the fill callback and the slot of the first entry; an endUIIndex of
  // 0 or less counts from the item count. Does not refill.
  void Init(SetItemFunc setItemFunc, int beginUIIndex = 1, int endUIIndex = -1);
  // A negative beginIndex keeps the current first index. Refills.
  void SetItemCount(int count, int beginIndex = 0);
  // No clamping: indices out of range hide their items. Refills.
  void ToIndex(int index);
  // A one-slot slide, then the jump to INDEX; ignored while mBanDrag is set.
  void MoveTo(int index);
  // The data index slot UIINDEX shows (saturated to the int range).
  int GetDataIndex(int uiIndex) const noexcept;
  void UpdateItemList();

  DragDelegate DragBeginDelegate;
  DragDelegate DragEndDelegate;
  DragDelegate DragingDelegate;
  SetItemFunc _SetItemFunc;
  SetItemEdge _BeginSetItem;
  SetItemEdge _EndSetItem;
  std::vector<engine::Handle<engine::Transform>> mItemList;
  bool mHorizontal = true;
  std::vector<engine::Vector3> mItemPosLst;
  std::vector<engine::Vector3> mItemScaleLst;
  float mItemIntervalSize = 0.0f;
  engine::Vector2 mPressPos;
  bool mBanDrag = false;
  int mBeginUIIndex = 0;
  int mEndUIIndex = 0;
  int mDataCount = 0;
  int mCurBeginIndex = 0;
  std::shared_ptr<engine::Tween> mMoveToTweener;

 protected:
  void OnEnable() override;
  void OnDestroy() override;

 private:
  // The pointer's travel from mPressPos along the axis over the spacing, in
  // double precision; 0 when that is not a finite number (zero spacing).
  double _GetRate(const engine::PointerEventData& eventData) const noexcept;
  bool TryChangeBeginIndex(int offset);
  void ResetItemPos();
  void UpdateItemPos(double offsetR);
  // The largest first index, within the int range.
  int MaxBegin() const noexcept;
  // Slots both captured and in mItemList: a script may replace the list.
  std::size_t SlotCount() const noexcept;
  // Keeps TWEEN to stop it at destruction.
  engine::Tween& Animate(const std::shared_ptr<engine::Tween>& tween);

  std::vector<std::weak_ptr<engine::Tween>> animations_;
};

}  // namespace Brem
