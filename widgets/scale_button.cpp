/*
 * Animates a button's scale on pointer events, after the base button has handled them. Press,
 * release and exit all go through ScaleTo, which keeps at most one tween per button.
 */
#include "widgets/scale_button.hpp"

#include "platform/engine/object.hpp"
#include "platform/engine/transform.hpp"

namespace Brem {

// tween_ stays empty, so destroying the clone cannot kill the original's tween.
ScaleButton::ScaleButton(const ScaleButton& other)
    : Cloneable(other),
      ScaleSize(other.ScaleSize),
      ScaleSmallTime(other.ScaleSmallTime),
      ScaleRevertTime(other.ScaleRevertTime) {}

ScaleButton::~ScaleButton() {
  if (tween_) {
    tween_->Kill();
  }
}

void ScaleButton::OnPointerDown(engine::PointerEventData& event) {
  Button::OnPointerDown(event);
  if (IsInteractable()) {
    ScaleTo(ScaleSize, ScaleSmallTime);
  }
}

void ScaleButton::OnPointerUp(engine::PointerEventData& event) {
  Button::OnPointerUp(event);
  // Not tied to IsInteractable, so a button disabled while pressed still returns to full size.
  ScaleTo(1.0f, ScaleRevertTime);
}

void ScaleButton::OnPointerExit(engine::PointerEventData& event) {
  Button::OnPointerExit(event);
  ScaleTo(1.0f, ScaleRevertTime);
}

void ScaleButton::ScaleTo(float scale, float duration) {
  if (tween_) {
    tween_->Kill();
  }
  // The tween captures a handle, not this; if the transform is gone, the getter yields one and the
  // setter does nothing.
  const engine::Handle<engine::Transform> target = engine::MakeHandle(&GetTransform());
  tween_ = engine::Tweens::To([target] { return target ? target->LocalScale() : engine::Vector3::One(); },
                              [target](engine::Vector3 value) {
                                if (engine::Transform* transform = target.Get()) {
                                  transform->SetLocalScale(value);
                                }
                              },
                              engine::Vector3(scale, scale, scale), duration);
}

}  // namespace Brem
