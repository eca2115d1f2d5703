/*
 * Holds a value between two limits, draws it by moving the anchors of a fill and a handle, and
 * lets the pointer set it. Value and limit changes go through Set, which clamps, redraws and then
 * notifies. Pointer input is turned into a fraction of the slider's own rectangle and takes the
 * same path.
 */
#include "platform/engine/slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/clone_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/rect_transform_utility.hpp"

namespace engine {

// The clone gets its own event object, so listeners added to it later do not reach the original.
Slider::Slider(const Slider& other)
    : Cloneable(other),
      min_value_(other.min_value_),
      max_value_(other.max_value_),
      whole_numbers_(other.whole_numbers_),
      direction_(other.direction_),
      fill_rect_(other.fill_rect_),
      handle_rect_(other.handle_rect_),
      value_(other.value_),
      on_value_changed_(std::make_shared<UIEvent<float>>(*other.on_value_changed_)) {}

void Slider::RemapReferences(const CloneMap& copies) {
  Selectable::RemapReferences(copies);
  copies.Remap(fill_rect_);
  copies.Remap(handle_rect_);
}

void Slider::SetMinValue(float value) {
  min_value_ = std::isfinite(value) ? value : 0.0f;
  // Setting the current value again pulls it into the new range, and listeners hear of it if it
  // moved.
  Set(value_, true);
}

void Slider::SetMaxValue(float value) {
  max_value_ = std::isfinite(value) ? value : 1.0f;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  whole_numbers_ = whole;
  Set(value_, true);
}

void Slider::SetDirection(Direction direction) {
  direction_ = direction;
  UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
  fill_rect_ = MakeHandle(rect);
  UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
  handle_rect_ = MakeHandle(rect);
  UpdateVisuals();
}

void Slider::SetValue(float value) {
  Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

float Slider::NormalizedValue() const noexcept {
  // Equal limits would divide by zero. Reversed limits work: from 10 down to 0, a value of 4 gives
  // 0.6.
  if (max_value_ == min_value_) {
    return 0.0f;
  }
  return std::clamp((value_ - min_value_) / (max_value_ - min_value_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(min_value_ + (max_value_ - min_value_) * normalized);
}

void Slider::Set(float value, bool notify) {
  // std::clamp requires low not to exceed high, so the limits are sorted first. NaN and infinities
  // become the lower one.
  float low = std::min(min_value_, max_value_);
  float high = std::max(min_value_, max_value_);
  float next = std::isfinite(value) ? std::clamp(value, low, high) : low;
  if (whole_numbers_) {
    next = std::round(next);
  }
  bool changed = next != value_;
  value_ = next;
  // Runs even for an unchanged value, because the limits may have moved. It also precedes the
  // event, so listeners see the slider up to date.
  UpdateVisuals();
  if (changed && notify) {
    on_value_changed_->Invoke(value_);
  }
}

void Slider::UpdateVisuals() {
  int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
  bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  float t = NormalizedValue();
  // At 0.25, left to right spans 0 to 0.25 on the axis, and right to left spans 0.75 to 1.
  if (RectTransform* fill = fill_rect_.Get()) {
    Vector2 low = Vector2::Zero();
    Vector2 high = Vector2::One();
    (reversed ? low : high)[axis] = reversed ? 1.0f - t : t;
    fill->SetAnchorMin(low);
    fill->SetAnchorMax(high);
  }
  if (RectTransform* handle = handle_rect_.Get()) {
    Vector2 low = Vector2::Zero();
    Vector2 high = Vector2::One();
    // Both anchors meet at one point on the axis and stay stretched across the other.
    low[axis] = high[axis] = reversed ? 1.0f - t : t;
    handle->SetAnchorMin(low);
    handle->SetAnchorMax(high);
  }
}

void Slider::SetFromPointer(const PointerEventData& event) {
  auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
  if (rect == nullptr || !IsInteractable()) {
    return;
  }
  auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, event.position,
                                                                        event.PressEventCamera());
  if (!local) {
    return;
  }
  int axis = direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
  Rect area = rect->GetRect();
  float extent = area.Size()[axis];
  // An empty rectangle has no position to measure and would divide by zero.
  if (extent <= 0.0f) {
    return;
  }
  // With a minimum of -50 and an extent of 200, a local 0 gives 0.25, or 0.75 when reversed.
  // Points outside are held at the ends, so a drag may leave the rectangle.
  float t = std::clamp(((*local)[axis] - area.Min()[axis]) / extent, 0.0f, 1.0f);
  bool reversed = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
  SetNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& event) {
  // The base records the press and shows it before the value jumps to the pointer.
  Selectable::OnPointerDown(event);
  if (event.button == InputButton::Left) {
    SetFromPointer(event);
  }
}

void Slider::OnDrag(PointerEventData& event) {
  if (event.button == InputButton::Left) {
    SetFromPointer(event);
  }
}

}  // namespace engine
