#pragma once

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/pointer_events.hpp"

namespace engine {

// The pointer hit test of a canvas: it finds the graphics of its canvas
// (nested canvases have their own) under a screen point, leaving out those on
// layers the canvas's camera does not draw.
class GraphicRaycaster : public Cloneable<GraphicRaycaster> {
 public:
  GraphicRaycaster() = default;
  GraphicRaycaster(const GraphicRaycaster& other)
      : Cloneable(other), ignore_reversed_(other.ignore_reversed_) {}
  ~GraphicRaycaster() override;
  std::string_view TypeName() const noexcept override { return "GraphicRaycaster"; }

  // Graphics turned away from the camera are not hit.
  bool IgnoreReversedGraphics() const noexcept { return ignore_reversed_; }
  void SetIgnoreReversedGraphics(bool ignore) noexcept { ignore_reversed_ = ignore; }
  Canvas* GetCanvas() const;
  Camera* EventCamera() const;

  // Appends the hits, each with its drawing key.
  void Raycast(Vector2 screen_point, const std::map<const GameObject*, int>& hierarchy,
               std::vector<std::pair<DrawingKey, RaycastResult>>& hits);

  static const std::vector<GraphicRaycaster*>& AllRaycasters() noexcept;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool ignore_reversed_ = true;
};

// Turns pointer input into UI notifications (docs/engine.md, "Pointer
// events"). Each frame it reads the input stand-in (engine::Input): touches
// by finger id, mouse buttons as pointers -1 (left), -2 (right), -3 (middle).
class EventSystem : public Cloneable<EventSystem> {
 public:
  static constexpr int kDefaultDragThreshold = 10;

  EventSystem() = default;
  EventSystem(const EventSystem& other) : Cloneable(other), drag_threshold_(other.drag_threshold_) {}
  ~EventSystem() override;
  std::string_view TypeName() const noexcept override { return "EventSystem"; }

  // The enabled event system enabled last, or null.
  static EventSystem* Current() noexcept;

  // Pixels a pressed pointer must move from the press before a drag begins.
  int PixelDragThreshold() const noexcept { return drag_threshold_; }
  void SetPixelDragThreshold(int pixels) noexcept { drag_threshold_ = pixels < 0 ? 0 : pixels; }

  GameObject* CurrentSelectedGameObject() const noexcept { return selected_.Get(); }
  // Deselects the old object and selects the new one (null selects nothing).
  void SetSelectedGameObject(GameObject* object);
  // Whether the pointer is over a UI object.
  bool IsPointerOverGameObject(int pointer_id = kLeftMousePointerId) const;

  // Every graphic under the point, front first (docs/engine.md, "Drawing
  // order").
  std::vector<RaycastResult> RaycastAll(Vector2 screen_point) const;

  // One pass over the input (the current system only: the input is read
  // once a frame); Update runs it every frame.
  void Process();
  // The record of a pointer the system tracks, or null.
  PointerEventData* FindPointer(int pointer_id) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Process(); }

 private:
  PointerEventData& Pointer(int pointer_id, InputButton button);
  // One pointer's frame: moved to position, pressed and/or released now.
  void ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released, bool hovers);
  void Press(PointerEventData& data, GameObject* current);
  void Release(PointerEventData& data, GameObject* current);
  void Drag(PointerEventData& data);
  void MoveHover(PointerEventData& data, GameObject* current);

  int drag_threshold_ = kDefaultDragThreshold;
  Handle<GameObject> selected_;
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::array<bool, 3> mouse_down_{};
};

}  // namespace engine
