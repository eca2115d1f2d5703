#pragma once

#include <limits>
#include <string_view>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/vector3.hpp"

namespace Brem {

// Receives the joystick's pointer notifications under names of its own, so
// that the joystick's event fields can keep the names scripts know.
class JoystickInput : public engine::Component,
                      public engine::PointerDownHandler,
                      public engine::DragHandler,
                      public engine::PointerUpHandler,
                      public engine::PointerClickHandler {
 public:
  void OnPointerDown(engine::PointerEventData& event) final { Pressed(event); }
  void OnDrag(engine::PointerEventData& event) final { Dragged(event); }
  void OnPointerUp(engine::PointerEventData& event) final { Released(event); }
  void OnPointerClick(engine::PointerEventData& event) final { Clicked(event); }

 protected:
  JoystickInput() = default;
  JoystickInput(const JoystickInput& other) : Component(other) {}
  virtual void Pressed(engine::PointerEventData& event) = 0;
  virtual void Dragged(engine::PointerEventData& event) = 0;
  virtual void Released(engine::PointerEventData& event) = 0;
  virtual void Clicked(engine::PointerEventData& event) = 0;
};

// An on-screen thumb stick: one finger drags the knob (handle) within
// maxRadius of the background's centre, and every frame the stick reports
// its bearing (clockwise from screen up, in [0, 360)) and its deflection as a
// fraction of the radius. In dynamic mode the background jumps to where the
// finger lands; in fixed mode only a touch on the knob starts a drag.
class Joystick : public engine::Cloneable<Joystick, JoystickInput> {
 public:
  enum class Direction { Horizontal = 1, Vertical = 2 };
  // (angle, distance); down, up and click always pass (0, 0).
  using JoystickEvent = engine::Callback<void(float, float)>;
  static constexpr int kNoFinger = std::numeric_limits<int>::min();
  // A tap counts as a click within these many pixels of its press and of
  // the background's home position.
  static constexpr float kClickSlop = 10.0f;
  static constexpr float kClickReach = 50.0f;

  Joystick() = default;
  // A clone takes the settings; neither the finger nor the callbacks.
  Joystick(const Joystick& other);
  std::string_view TypeName() const noexcept override { return "Joystick"; }

  bool IsDraging() const noexcept { return fingerId != kNoFinger; }
  bool DynamicJoystick() const noexcept { return dynamic; }
  void SetDynamicJoystick(bool value);
  void Clear() noexcept;

  Direction activatedAxis = static_cast<Direction>(-1);  // for scripts; never read here
  engine::Handle<engine::Transform> backGround;
  engine::Vector3 backGroundOriginLocalPostion;
  engine::Vector3 pointerDownPosition;
  bool dynamic = true;
  int fingerId = kNoFinger;
  engine::Handle<engine::Transform> handle;
  float maxRadius = 100.0f;
  JoystickEvent OnPointerDown;
  JoystickEvent OnPointerUp;
  JoystickEvent OnValueChanged;
  JoystickEvent OnPointerClick;
  bool ShowUi = true;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override { RestJoystick(); }
  void Pressed(engine::PointerEventData& event) override;
  void Dragged(engine::PointerEventData& event) override;
  void Released(engine::PointerEventData& event) override;
  void Clicked(engine::PointerEventData& event) override;
  void RemapReferences(const engine::CloneMap& copies) override;

 private:
  void RestJoystick() noexcept;
  void ConfigJoystick();
  // The screen point of the background's home position seen by CAMERA
  // (none: the world point is the screen point).
  engine::Vector2 HomeOnScreen(const engine::Camera* camera) const;
};

}  // namespace Brem
