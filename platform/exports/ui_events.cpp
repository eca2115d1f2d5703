// Engine.PointerEventData, Engine.RaycastResult, Engine.GraphicRaycaster,
// Engine.EventSystem, Engine.Input and Engine.Touch.

#include "platform/engine/event_system.hpp"
#include "platform/engine/input.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::EventSystem;
using engine::GameObject;
using engine::PointerEventData;
using engine::RaycastResult;

void RegisterPointerData() {
  using engine::InputButton;
  scripting::Enum<InputButton>("Engine.InputButton")
      .Value("Left", InputButton::Left)
      .Value("Right", InputButton::Right)
      .Value("Middle", InputButton::Middle);
  scripting::Class<RaycastResult>("Engine.RaycastResult")
      .Property("gameObject", &RaycastResult::GetGameObject)
      .Property("isValid", &RaycastResult::IsValid)
      .ReadOnlyField("distance", &RaycastResult::distance)
      .ReadOnlyField("index", &RaycastResult::index)
      .ReadOnlyField("sortingLayer", &RaycastResult::sorting_layer)
      .ReadOnlyField("sortingOrder", &RaycastResult::sorting_order)
      .ReadOnlyField("screenPosition", &RaycastResult::screen_position)
      .ReadOnlyField("worldPosition", &RaycastResult::world_position);
  scripting::Class<PointerEventData>("Engine.PointerEventData")
      .Field("pointerId", &PointerEventData::pointer_id)
      .Field("button", &PointerEventData::button)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::press_position)
      .Field("eligibleForClick", &PointerEventData::eligible_for_click)
      .Field("dragging", &PointerEventData::dragging)
      .Field("useDragThreshold", &PointerEventData::use_drag_threshold)
      .Field("clickCount", &PointerEventData::click_count)
      .Field("clickTime", &PointerEventData::click_time)
      .Field("used", &PointerEventData::used)
      .Property("pressEventCamera", &PointerEventData::PressEventCamera)
      .Property("enterEventCamera", &PointerEventData::EnterEventCamera)
      .Property("pointerEnter", [](const PointerEventData& e) { return e.pointer_enter.Get(); })
      .Property("pointerPress", [](const PointerEventData& e) { return e.pointer_press.Get(); })
      .Property("rawPointerPress", [](const PointerEventData& e) { return e.raw_pointer_press.Get(); })
      .Property("pointerDrag", [](const PointerEventData& e) { return e.pointer_drag.Get(); })
      .Property("pointerCurrentRaycast", [](const PointerEventData& e) { return e.pointer_current_raycast; })
      .Property("pointerPressRaycast", [](const PointerEventData& e) { return e.pointer_press_raycast; })
      .Method("IsPointerMoving", &PointerEventData::IsPointerMoving)
      .Method("Use", &PointerEventData::Use);
}

void RegisterSystem() {
  ComponentClass<engine::GraphicRaycaster>("Engine.GraphicRaycaster")
      .Base<engine::Component>()
      .Property("ignoreReversedGraphics", &engine::GraphicRaycaster::IgnoreReversedGraphics,
                &engine::GraphicRaycaster::SetIgnoreReversedGraphics)
      .Property("eventCamera", &engine::GraphicRaycaster::EventCamera);
  ComponentClass<EventSystem>("Engine.EventSystem")
      .Base<engine::Component>()
      .StaticProperty("current", &EventSystem::Current)
      .Property("pixelDragThreshold", &EventSystem::PixelDragThreshold, &EventSystem::SetPixelDragThreshold)
      .Property("currentSelectedGameObject", &EventSystem::CurrentSelectedGameObject)
      .Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
      .Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject,
              scripting::Defaults(engine::kLeftMousePointerId))
      .Method("RaycastAll", &EventSystem::RaycastAll)
      .Method("RaycastAll", [](const EventSystem& self, const PointerEventData& event) {
        return self.RaycastAll(event.position);
      });
}

void RegisterInput() {
  using engine::Input;
  using engine::Touch;
  using engine::TouchPhase;
  scripting::Enum<TouchPhase>("Engine.TouchPhase")
      .Value("Began", TouchPhase::Began)
      .Value("Moved", TouchPhase::Moved)
      .Value("Stationary", TouchPhase::Stationary)
      .Value("Ended", TouchPhase::Ended)
      .Value("Canceled", TouchPhase::Canceled);
  scripting::Class<Touch>("Engine.Touch", scripting::kValueType)
      .Field("fingerId", &Touch::finger_id)
      .Field("position", &Touch::position)
      .Field("deltaPosition", &Touch::delta_position)
      .Field("phase", &Touch::phase);
  scripting::StaticClass("Engine.Input")
      .StaticProperty("mousePosition", &Input::MousePosition)
      .StaticProperty("mousePresent", &Input::MousePresent)
      .StaticProperty("touchCount", &Input::TouchCount)
      .Static("GetMouseButton", &Input::GetMouseButton)
      .Static("GetTouch", &Input::GetTouch);
}

}  // namespace

void RegisterUiEvents() {
  RegisterPointerData();
  RegisterSystem();
  RegisterInput();
}

}  // namespace exports
