#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/pointer_events.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/tween.hpp"

namespace Brem {

// A button that shrinks while pressed (when interactable) and grows back on
// release or exit (always).
class ScaleButton : public engine::Cloneable<ScaleButton, engine::Button> {
 public:
  ScaleButton() = default;
  // A clone takes the sizes and times, not the running tween.
  ScaleButton(const ScaleButton& other);
  ~ScaleButton() override;
  std::string_view TypeName() const noexcept override { return "ScaleButton"; }

  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
  void OnPointerExit(engine::PointerEventData& event) override;

  float ScaleSize = 0.94f;
  float ScaleSmallTime = 0.1f;
  float ScaleRevertTime = 0.1f;

 private:
  // Replaces the running scale tween with one to SCALE over DURATION.
  void ScaleTo(float scale, float duration);

  std::shared_ptr<engine::Tween> tween_;
};

}  // namespace Brem
