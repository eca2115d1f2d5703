#pragma once

#include <memory>

#include "platform/engine/camera.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

class Graphic;
class GraphicRaycaster;

// Pointer ids: the left mouse button is -1, the right -2, the middle -3;
// touches are 0 and up.
inline constexpr int kLeftMousePointerId = -1;
inline constexpr int kRightMousePointerId = -2;
inline constexpr int kMiddleMousePointerId = -3;

// Seconds between two presses that count as one double press.
inline constexpr float kDoubleClickTime = 0.3f;

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

// One graphic under a screen point.
struct RaycastResult {
  Handle<GameObject> game_object;
  Handle<Graphic> graphic;
  Handle<GraphicRaycaster> module;
  float distance = 0.0f;  // from the event camera (0 on the screen itself)
  int index = 0;          // place in the hit list, front first
  int sorting_layer = 0;  // position of the layer in the drawing order
  int sorting_order = 0;
  Vector2 screen_position;
  Vector3 world_position;

  GameObject* GetGameObject() const noexcept { return game_object.Get(); }
  bool IsValid() const noexcept { return static_cast<bool>(game_object); }
};

// What a pointer is doing, handed to every pointer handler. A pointer's
// record lives while the event system tracks it.
class PointerEventData : public std::enable_shared_from_this<PointerEventData> {
 public:
  int pointer_id = kLeftMousePointerId;
  InputButton button = InputButton::Left;
  Vector2 position;
  Vector2 delta;
  Vector2 press_position;
  Handle<Camera> press_event_camera;
  Handle<Camera> enter_event_camera;
  Handle<GameObject> pointer_enter;  // the object the pointer is over
  Handle<GameObject> pointer_press;  // the handler that took the press
  Handle<GameObject> raw_pointer_press;
  Handle<GameObject> pointer_drag;  // the handler that takes the drag
  RaycastResult pointer_current_raycast;
  RaycastResult pointer_press_raycast;
  bool eligible_for_click = false;
  bool dragging = false;
  bool use_drag_threshold = true;
  int click_count = 0;      // presses in a row on the same handler, each within kDoubleClickTime
  float click_time = 0.0f;  // of the last press, in real time since start
  Handle<GameObject> last_press;
  bool used = false;

  Camera* PressEventCamera() const noexcept { return press_event_camera.Get(); }
  Camera* EnterEventCamera() const noexcept { return enter_event_camera.Get(); }
  bool IsPointerMoving() const noexcept { return delta.SqrMagnitude() > 0.0f; }
  void Use() noexcept { used = true; }
};

// The notifications the event system delivers to components of the object
// hit, or of the nearest object above it with a handler of the kind.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
class InitializePotentialDragHandler {
 public:
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& event) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() = 0;
};
class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
