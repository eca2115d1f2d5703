#pragma once

#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/pointer_events.hpp"

// Hands the drag notifications of its object to callbacks scripts set.
class DragEvent : public engine::Cloneable<DragEvent>,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
 public:
  DragEvent() = default;
  // A clone starts without callbacks.
  DragEvent(const DragEvent& other) : Cloneable(other) {}
  using DragDelegate = engine::Callback<void(engine::PointerEventData&)>;

  std::string_view TypeName() const noexcept override { return "DragEvent"; }

  void Clear() noexcept;

  void OnBeginDrag(engine::PointerEventData& event) override { Relay(DragBeginDelegate, event); }
  void OnDrag(engine::PointerEventData& event) override { Relay(DragingDelegate, event); }
  void OnEndDrag(engine::PointerEventData& event) override { Relay(DragEndDelegate, event); }

  DragDelegate DragBeginDelegate;
  DragDelegate DragEndDelegate;
  DragDelegate DragingDelegate;

 protected:
  void OnDestroy() override { Clear(); }

 private:
  static void Relay(const DragDelegate& delegate, engine::PointerEventData& event);
};
