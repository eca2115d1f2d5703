#include "widgets/drag_event.hpp"

void DragEvent::Clear() noexcept {
  DragBeginDelegate = nullptr;
  DragEndDelegate = nullptr;
  DragingDelegate = nullptr;
}

void DragEvent::Relay(const DragDelegate& delegate, engine::PointerEventData& event) {
  if (delegate) {
    const DragDelegate call = delegate;  // the callback may replace the field
    call(event);
  }
}
