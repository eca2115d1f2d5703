/*
 * Forwards pointer notifications to script callbacks through one shared Relay, which skips empty
 * ones and adds the owning object. Down and up also track the pressed flag, even when no callback
 * is set.
 */
#include "widgets/pointer_event.hpp"

// Drops the callbacks but leaves the pressed flag as it was.
void PointerEvent::Clear() noexcept {
  PointEnterDelegate = nullptr;
  PointerExitDelegate = nullptr;
  ClickedDelegate = nullptr;
  PointDownDelegate = nullptr;
  PointUpDelegate = nullptr;
}

void PointerEvent::Relay(const DragDelegate& delegate, engine::PointerEventData& event) {
  if (delegate) {
    const DragDelegate call = delegate;  // the callback may replace the field
    call(event, FindGameObject());
  }
}

void PointerEvent::OnPointerEnter(engine::PointerEventData& event) {
  Relay(PointEnterDelegate, event);
}

void PointerEvent::OnPointerExit(engine::PointerEventData& event) {
  Relay(PointerExitDelegate, event);
}

void PointerEvent::OnPointerClick(engine::PointerEventData& event) {
  Relay(ClickedDelegate, event);
}

void PointerEvent::OnPointerDown(engine::PointerEventData& event) {
  pressed_ = true;
  Relay(PointDownDelegate, event);
}

void PointerEvent::OnPointerUp(engine::PointerEventData& event) {
  pressed_ = false;
  Relay(PointUpDelegate, event);
}
