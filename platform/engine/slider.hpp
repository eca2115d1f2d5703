#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/rect_transform.hpp"
#include "platform/engine/selectable.hpp"

namespace engine {

// A value between a minimum and a maximum (0..1 by default) that a press or
// a drag along the slider's rectangle sets; the fill rectangle's far anchor
// and the handle rectangle's anchors follow the value.
class Slider : public Cloneable<Slider, Selectable>,
               public DragHandler,
               public InitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Slider() = default;
  // A clone has listeners of its own, copied from the original's.
  Slider(const Slider& other);
  std::string_view TypeName() const noexcept override { return "Slider"; }

  float MinValue() const noexcept { return min_value_; }
  void SetMinValue(float value);
  float MaxValue() const noexcept { return max_value_; }
  void SetMaxValue(float value);
  bool WholeNumbers() const noexcept { return whole_numbers_; }
  void SetWholeNumbers(bool whole);
  Direction GetDirection() const noexcept { return direction_; }
  void SetDirection(Direction direction);
  RectTransform* FillRect() const noexcept { return fill_rect_.Get(); }
  void SetFillRect(RectTransform* rect);
  RectTransform* HandleRect() const noexcept { return handle_rect_.Get(); }
  void SetHandleRect(RectTransform* rect);

  float Value() const noexcept { return value_; }
  // Clamped (and rounded for whole numbers); listeners hear a change.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float NormalizedValue() const noexcept;
  void SetNormalizedValue(float normalized);

  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override { event.use_drag_threshold = false; }

  UIEvent<float>& OnValueChanged() const noexcept { return *on_value_changed_; }
  const std::shared_ptr<UIEvent<float>>& SharedOnValueChanged() const noexcept { return on_value_changed_; }

 protected:
  void RemapReferences(const CloneMap& copies) override;

 private:
  void Set(float value, bool notify);
  void UpdateVisuals();
  void SetFromPointer(const PointerEventData& event);

  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  bool whole_numbers_ = false;
  Direction direction_ = Direction::LeftToRight;
  Handle<RectTransform> fill_rect_;
  Handle<RectTransform> handle_rect_;
  float value_ = 0.0f;
  std::shared_ptr<UIEvent<float>> on_value_changed_ = std::make_shared<UIEvent<float>>();
};

}  // namespace engine
