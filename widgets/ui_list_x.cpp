/*
 * Slides a fixed set of transforms between captured slots and refills them as the first index
 * moves. Start has to capture the slots and the spacing before a drag or a slide can move
 * anything. Drag events turn pointer travel into a signed rate, which UpdateItemPos draws and
 * TryChangeBeginIndex turns into index steps. Release and MoveTo drive the same drawing from a
 * tween, with mBanDrag set until its completion settles the index and puts the items back on their
 * slots.
 */
#include "widgets/ui_list_x.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/framework/log.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

using engine::Vector3;

constexpr double kStepRate = 0.95;
constexpr double kSettleRate = 0.15;

// Index sums are made in 64 bits and cut to the int range here, so extreme operands cannot
// overflow.
int Saturated(std::int64_t value) noexcept {
  return static_cast<int>(
      std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A tween runs on floats; a rate past their range only ever means a full slot.
float TweenStart(double rate) noexcept {
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(rate, -kMax, kMax));
}

// The slot FROM moved the fraction T toward TO, with z written as 0.
Vector3 FlatLerp(Vector3 from, Vector3 to, float t) noexcept {
  return {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), 0.0f};
}

// Calls through a copy: the callback may clear or replace the field it was
// read from, which would otherwise free it while it runs.
template <class Callback, class... Args>
void Notify(const Callback& callback, Args&&... args) {
  if (callback) {
    const Callback call = callback;
    call(std::forward<Args>(args)...);
  }
}

}  // namespace

void UIListX::Start() {
  // Emptied first, or a repeated call would append a second layout behind the first. The items
  // should be at rest: a call during a slide captures their shifted positions.
  mItemPosLst = {};
  mItemScaleLst = {};
  for (const auto& handle : mItemList) {
    // A missing item keeps its slot, so the slots after it stay in place.
    const engine::Transform* item = handle.Get();
    mItemPosLst.push_back(item != nullptr ? item->Position() : Vector3::Zero());
    mItemScaleLst.push_back(item != nullptr ? item->LocalScale() : Vector3::One());
  }
  if (mItemList.size() < 2) {
    framework::Log::Error("UIListX needs at least two items; the list stays still");
  }
  engine::Camera* camera = Tools::UICamera();
  if (camera == nullptr) {
    camera = engine::Camera::Main();
  }
  if (camera == nullptr) {
    framework::Log::Error("UIListX has no camera to measure the item spacing");
    mItemIntervalSize = 0.0f;
    return;
  }
  SetCamera(*camera);
}

void UIListX::SetCamera(engine::Camera& camera) {
  if (mItemPosLst.size() < 2) {
    mItemIntervalSize = 0.0f;
    return;
  }
  const Vector3 second = camera.WorldToScreenPoint(mItemPosLst[1]);
  const Vector3 first = camera.WorldToScreenPoint(mItemPosLst[0]);
  mItemIntervalSize = Vector3::Distance(second, first);
}

void UIListX::Clear() {
  DragBeginDelegate = nullptr;
  DragEndDelegate = nullptr;
  DragingDelegate = nullptr;
  _SetItemFunc = nullptr;
  _BeginSetItem = nullptr;
  _EndSetItem = nullptr;
}

void UIListX::OnBeginDrag(engine::PointerEventData& eventData) {
  Notify(DragBeginDelegate, eventData);
  // Recorded even while mBanDrag is set, so a drag begun during a slide measures from its own
  // press once dragging is allowed again.
  mPressPos = eventData.position;
}

void UIListX::OnDrag(engine::PointerEventData& eventData) {
  if (mBanDrag) {
    return;
  }
  Notify(DragingDelegate, eventData);
  double rate = _GetRate(eventData);
  // With a spacing of 200, 196 pixels to the right give 0.98: the index drops by one and travel
  // counts afresh from here. At a bound the step fails, the press point stays and the items keep
  // following, up to one full slot.
  if (std::abs(rate) >= kStepRate && TryChangeBeginIndex(rate > 0.0 ? -1 : 1)) {
    mPressPos = eventData.position;
    rate = 0.0;
  }
  UpdateItemPos(rate);
}

void UIListX::OnEndDrag(engine::PointerEventData& eventData) {
  Notify(DragEndDelegate, eventData);
  const double rate = _GetRate(eventData);
  int offsetIndex = 0;
  float target = 0.0f;
  // Released at 0.3 with room to move, the tween runs from 0.3 to 1 and the index then drops by
  // one; at 0.1, or with the index at 0, it runs back to 0.
  if (std::abs(rate) > kSettleRate) {
    if (rate > 0.0) {
      if (mCurBeginIndex > 0) {
        offsetIndex = -1;
        target = 1.0f;
      }
    } else if (mCurBeginIndex < MaxBegin()) {
      offsetIndex = 1;
      target = -1.0f;
    }
  }
  mBanDrag = true;
  auto value = std::make_shared<float>(TweenStart(rate));
  Animate(engine::Tweens::To([value] { return *value; },
                             [this, value](float step) {
                               *value = step;
                               UpdateItemPos(step);
                             },
                             target, kSettleSeconds))
      .OnComplete([this, offsetIndex] {
        mBanDrag = false;
        // The slide leaves each moved item on its neighbour's slot. Shifting the index by one and
        // putting the items back shows the same entries in the same places, so the swap goes
        // unseen.
        if (offsetIndex != 0) {
          TryChangeBeginIndex(offsetIndex);
        }
        ResetItemPos();
      });
}

void UIListX::Init(SetItemFunc setItemFunc, int beginUIIndex, int endUIIndex) {
  _SetItemFunc = std::move(setItemFunc);
  mBeginUIIndex = beginUIIndex;
  // Five items and -1 give 4, so mItemList has to be filled before this call.
  mEndUIIndex = endUIIndex > 0 ? endUIIndex : Saturated(std::int64_t{endUIIndex} + std::ssize(mItemList));
}

void UIListX::SetItemCount(int count, int beginIndex) {
  mDataCount = count;
  if (beginIndex >= 0) {
    mCurBeginIndex = beginIndex;
  }
  UpdateItemList();
}

void UIListX::ToIndex(int index) {
  mCurBeginIndex = index;
  UpdateItemList();
}

void UIListX::MoveTo(int index) {
  if (mBanDrag) {
    return;
  }
  // A move can still be running with mBanDrag clear, because OnEnable lifts the ban. The local
  // copy holds the tween should its completion handler clear the field, and the comparison spares
  // a newer tween started by a refill callback.
  if (std::shared_ptr<engine::Tween> leftover = mMoveToTweener) {
    leftover->Complete();
    if (mMoveToTweener == leftover) {
      mMoveToTweener = nullptr;
    }
  }
  if (index == mCurBeginIndex) {
    UpdateItemList();
    return;
  }
  mBanDrag = true;
  const float target = index < mCurBeginIndex ? 1.0f : -1.0f;
  mMoveToTweener = engine::Tweens::To([] { return 0.0f; }, [this](float step) { UpdateItemPos(step); },
                                      target, kMoveSeconds);
  Animate(mMoveToTweener).OnComplete([this, index] {
    mMoveToTweener = nullptr;
    mBanDrag = false;
    mCurBeginIndex = index;
    UpdateItemList();
    ResetItemPos();
  });
}

int UIListX::GetDataIndex(int uiIndex) const noexcept {
  return Saturated(std::int64_t{uiIndex} + mCurBeginIndex - mBeginUIIndex);
}

void UIListX::UpdateItemList() {
  Notify(_BeginSetItem, mCurBeginIndex);
  // A fill callback may replace mItemList; the walk keeps the list it began.
  const std::vector<engine::Handle<engine::Transform>> items = mItemList;
  for (std::size_t i = 0; i < items.size(); ++i) {
    engine::Transform* item = items[i].Get();
    if (item == nullptr) {
      continue;
    }
    // With mCurBeginIndex 0 and mBeginUIIndex 1, slot 0 gets -1 and is hidden while slot 1 shows
    // entry 0. The range check also keeps the later narrowing to int lossless.
    const std::int64_t dataIndex =
        std::int64_t{mCurBeginIndex} - mBeginUIIndex + static_cast<std::int64_t>(i);
    const bool visible = dataIndex >= 0 && dataIndex < mDataCount;
    item->GetGameObject().SetActive(visible);
    if (visible) {
      Notify(_SetItemFunc, *item, static_cast<int>(dataIndex), static_cast<int>(i));
    }
  }
  Notify(_EndSetItem, mCurBeginIndex);
}

// Elsewhere in this class only the completion handlers lift the ban, so enabling frees a list
// whose slide did not finish.
void UIListX::OnEnable() {
  mBanDrag = false;
}

void UIListX::OnDestroy() {
  Clear();
  // The tweens call back into this component, which is about to go.
  for (const std::weak_ptr<engine::Tween>& animation : animations_) {
    if (std::shared_ptr<engine::Tween> tween = animation.lock()) {
      tween->Kill();
    }
  }
  animations_.clear();
  mMoveToTweener = nullptr;
}

engine::Tween& UIListX::Animate(const std::shared_ptr<engine::Tween>& tween) {
  // Finished tweens are dropped here so the list does not grow with each slide. The entries are
  // weak, so the caller's pointer has to keep the tween alive while the returned reference is
  // used.
  std::erase_if(animations_, [](const std::weak_ptr<engine::Tween>& animation) {
    const std::shared_ptr<engine::Tween> live = animation.lock();
    return !live || !live->IsActive();
  });
  animations_.push_back(tween);
  return *tween;
}

double UIListX::_GetRate(const engine::PointerEventData& eventData) const noexcept {
  const double travel =
      mHorizontal ? double{eventData.position.x} - mPressPos.x : double{eventData.position.y} - mPressPos.y;
  const double rate = travel / mItemIntervalSize;
  return std::isfinite(rate) ? rate : 0.0;
}

// Moves the index by OFFSET, cut at 0 or MaxBegin, and refills; false means the bound was already
// reached and nothing changed.
bool UIListX::TryChangeBeginIndex(int offset) {
  if (offset < 0) {
    if (mCurBeginIndex <= 0) {
      return false;
    }
    mCurBeginIndex = static_cast<int>(std::max<std::int64_t>(0, std::int64_t{mCurBeginIndex} + offset));
  } else {
    const int maxBegin = MaxBegin();
    if (mCurBeginIndex >= maxBegin) {
      return false;
    }
    mCurBeginIndex =
        static_cast<int>(std::min<std::int64_t>(maxBegin, std::int64_t{mCurBeginIndex} + offset));
  }
  UpdateItemList();
  return true;
}

// Also restores the end item that UpdateItemPos skips and the z values that FlatLerp writes as 0.
void UIListX::ResetItemPos() {
  const std::size_t count = SlotCount();
  for (std::size_t i = 0; i < count; ++i) {
    if (engine::Transform* item = mItemList[i].Get()) {
      item->SetPosition(mItemPosLst[i]);
      item->SetLocalScale(mItemScaleLst[i]);
    }
  }
}

void UIListX::UpdateItemPos(double offsetR) {
  const std::size_t count = SlotCount();
  if (count < 2) {
    return;
  }
  const float t = static_cast<float>(std::min(std::abs(offsetR), 1.0));
  // Forward every slot but the last moves toward the next; backward every
  // slot but the first toward the previous.
  const bool forward = offsetR > 0.0;
  const std::size_t first = forward ? 0 : 1;
  const std::size_t end = forward ? count - 1 : count;
  for (std::size_t i = first; i < end; ++i) {
    engine::Transform* item = mItemList[i].Get();
    if (item == nullptr) {
      continue;
    }
    const std::size_t neighbour = forward ? i + 1 : i - 1;
    item->SetPosition(FlatLerp(mItemPosLst[i], mItemPosLst[neighbour], t));
    item->SetLocalScale(FlatLerp(mItemScaleLst[i], mItemScaleLst[neighbour], t));
  }
}

// Ten entries with begin slot 1 and end slot 4 give 7: slot 3 then shows 7 - 1 + 3 = 9, the last
// entry, one slot before mEndUIIndex.
int UIListX::MaxBegin() const noexcept {
  return Saturated(std::int64_t{mDataCount} + mBeginUIIndex - mEndUIIndex);
}

std::size_t UIListX::SlotCount() const noexcept {
  return std::min({mItemList.size(), mItemPosLst.size(), mItemScaleLst.size()});
}

}  // namespace Brem
