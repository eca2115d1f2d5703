#pragma once

#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/pointer_events.hpp"

// Hands the pointer notifications of its object to callbacks scripts set,
// with the event data and the object itself.
class PointerEvent : public engine::Cloneable<PointerEvent>,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerClickHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
 public:
  PointerEvent() = default;
  // A clone starts without callbacks.
  PointerEvent(const PointerEvent& other) : Cloneable(other) {}
  using DragDelegate = engine::Callback<void(engine::PointerEventData&, engine::GameObject*)>;

  std::string_view TypeName() const noexcept override { return "PointerEvent"; }

  // Set just before the down callback, cleared just before the up callback.
  bool IsPressd() const noexcept { return pressed_; }
  void SetIsPressd(bool pressed) noexcept { pressed_ = pressed; }
  void Clear() noexcept;

  void OnPointerEnter(engine::PointerEventData& event) override;
  void OnPointerExit(engine::PointerEventData& event) override;
  void OnPointerClick(engine::PointerEventData& event) override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;

  DragDelegate PointEnterDelegate;
  DragDelegate PointerExitDelegate;
  DragDelegate ClickedDelegate;
  DragDelegate PointDownDelegate;
  DragDelegate PointUpDelegate;

 protected:
  void OnDestroy() override { Clear(); }

 private:
  void Relay(const DragDelegate& delegate, engine::PointerEventData& event);

  bool pressed_ = false;
};
