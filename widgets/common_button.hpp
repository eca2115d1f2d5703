#pragma once

#include <memory>
#include <string_view>

#include "platform/engine/canvas.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/ui_event.hpp"

namespace Brem {

// A hover-and-press button made of its object's alpha: fades to
// OnHoverAlpha under the pointer and back to 1 when it leaves, OnClickAlpha
// while pressed. Only the primary button counts.
class CommonButton : public engine::Cloneable<CommonButton>,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
 public:
  static constexpr float FadeTime = 0.3f;
  static constexpr float OnHoverAlpha = 0.7f;
  static constexpr float OnClickAlpha = 0.6f;

  CommonButton() = default;
  // A clone has events of its own, with the original's listeners, and finds
  // its own alpha group.
  CommonButton(const CommonButton& other)
      : Cloneable(other),
        mOnHover(std::make_shared<engine::UIEvent<>>(*other.mOnHover)),
        mOnClick(std::make_shared<engine::UIEvent<>>(*other.mOnClick)) {}
  std::string_view TypeName() const noexcept override { return "CommonButton"; }

  void OnPointerEnter(engine::PointerEventData& event) override;
  void OnPointerExit(engine::PointerEventData& event) override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;

  // Shared, so scripts and templates can hold them past a call.
  std::shared_ptr<engine::UIEvent<>> mOnHover = std::make_shared<engine::UIEvent<>>();
  std::shared_ptr<engine::UIEvent<>> mOnClick = std::make_shared<engine::UIEvent<>>();
  engine::Handle<engine::CanvasGroup> mCanvasGroup;

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  void FadeTo(float alpha);
  void SetAlpha(float alpha);
};

}  // namespace Brem
