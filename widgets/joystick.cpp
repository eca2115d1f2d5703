/*
 * Turns one pointer's press, drag and release into a stick's angle and deflection, reported
 * through four optional callbacks. Pressed claims the pointer by storing its id in fingerId,
 * Dragged moves the knob by its offset from the press point, and Released recentres the knob and
 * frees the id. Reporting is separate from dragging: Update reads the knob's position each frame,
 * so a finger held still keeps reporting. Clicked works from screen distances alone and ignores
 * fingerId.
 */
#include "widgets/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/camera.hpp"
#include "platform/engine/clone_map.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/rect_transform_utility.hpp"
#include "platform/engine/world.hpp"

namespace Brem {

namespace {

using engine::Vector2;
using engine::Vector3;

void Fire(const Joystick::JoystickEvent& event, float angle, float distance) {
  if (event) {
    const Joystick::JoystickEvent call = event;  // the callback may replace the field
    call(angle, distance);
  }
}

engine::Image* ImageOf(const engine::Transform* transform) {
  return transform != nullptr ? transform->GetGameObject().GetComponent<engine::Image>() : nullptr;
}

// The bearing of v, the knob seen from the background's centre reversed,
// clockwise from screen up.
float Bearing(Vector2 v) {
  const Vector2 up{0.0f, 1.0f};
  // Doubles and the clamp keep acos inside its domain; rounding could otherwise push the cosine
  // past 1 and give NaN.
  const double norms = std::sqrt(static_cast<double>(v.SqrMagnitude()) * up.SqrMagnitude());
  float unsigned_angle = 0.0f;
  if (norms >= 1e-15) {
    const double cosine = std::clamp(static_cast<double>(Vector2::Dot(v, up)) / norms, -1.0, 1.0);
    unsigned_angle = static_cast<float>(std::acos(cosine)) * 57.29578f;
  }
  // A knob to the right gives v = (-1, 0): the unsigned angle is 90, the sign is positive, and the
  // bearing is 180 - 90 = 90. A knob to the left flips the sign and gives 270.
  const float sign = v.y * up.x - v.x * up.y >= 0.0f ? 1.0f : -1.0f;
  const float bearing = 180.0f - sign * unsigned_angle;
  // A knob a hair left of straight up rounds to 360, which is up again.
  return bearing >= 360.0f ? bearing - 360.0f : bearing;
}

}  // namespace

Joystick::Joystick(const Joystick& other)
    : Cloneable(other),
      activatedAxis(other.activatedAxis),
      backGround(other.backGround),
      backGroundOriginLocalPostion(other.backGroundOriginLocalPostion),
      dynamic(other.dynamic),
      handle(other.handle),
      maxRadius(other.maxRadius),
      ShowUi(other.ShowUi) {}

// Redirects the copied handles to the clone's own counterparts; otherwise dragging the clone would
// move the original's knob.
void Joystick::RemapReferences(const engine::CloneMap& copies) {
  copies.Remap(backGround);
  copies.Remap(handle);
}

void Joystick::SetDynamicJoystick(bool value) {
  if (value == dynamic) {
    return;
  }
  dynamic = value;
  ConfigJoystick();
}

void Joystick::Clear() noexcept {
  OnPointerDown = nullptr;
  OnPointerUp = nullptr;
  OnValueChanged = nullptr;
  OnPointerClick = nullptr;
}

void Joystick::Start() {
  engine::Transform* background = backGround.Get();
  if (background != nullptr) {
    // Kept because dynamic mode moves the background, while Clicked measures from this home
    // position.
    backGroundOriginLocalPostion = background->LocalPosition();
  }
  if (!ShowUi) {
    for (engine::Image* image : {ImageOf(background), ImageOf(handle.Get())}) {
      if (image != nullptr) {
        engine::Destroy(*image);
      }
    }
  }
}

// Moves touch catching between two images: the one on this object catches in dynamic mode, the
// knob in fixed mode. Going fixed also takes the background's current position as the new home.
void Joystick::ConfigJoystick() {
  if (!dynamic) {
    if (engine::Transform* background = backGround.Get()) {
      backGroundOriginLocalPostion = background->LocalPosition();
    }
  }
  if (engine::Image* area = GetGameObject().GetComponent<engine::Image>()) {
    area->SetRaycastTarget(dynamic);
  }
  // Without ShowUi the knob has no image left to switch.
  if (engine::Image* knob = ImageOf(handle.Get())) {
    knob->SetRaycastTarget(!dynamic);
  }
}

void Joystick::RestJoystick() noexcept {
  if (engine::Transform* knob = handle.Get()) {
    knob->SetLocalPosition(Vector3::Zero());
  }
  fingerId = kNoFinger;
}

void Joystick::Pressed(engine::PointerEventData& event) {
  // A second finger is ignored until the first is released.
  if (event.pointer_id < engine::kLeftMousePointerId || IsDraging()) {
    return;
  }
  fingerId = event.pointer_id;
  pointerDownPosition = Vector3(event.position, 0.0f);
  engine::Transform* background = backGround.Get();
  if (dynamic && background != nullptr) {
    const engine::Camera* camera = event.PressEventCamera();
    const Vector3 world = background->Position();
    // The depth is carried over so the background moves across the view without changing its
    // distance from the camera.
    const float depth = camera != nullptr ? camera->WorldToScreenPoint(world).z : world.z;
    pointerDownPosition.z = depth;
    const Vector3 screen(event.position, depth);
    background->SetPosition(camera != nullptr ? camera->ScreenToWorldPoint(screen) : screen);
  }
  Fire(OnPointerDown, 0.0f, 0.0f);
}

void Joystick::Dragged(engine::PointerEventData& event) {
  if (event.pointer_id != fingerId) {
    return;
  }
  const Vector2 offset = event.position - pointerDownPosition.ToVector2();
  const float length = offset.Magnitude();
  const Vector2 direction = length > 0.00001f ? offset / length : Vector2::Zero();
  // With maxRadius 100, an offset of (300, 400) has length 500 and direction (0.6, 0.8), so the
  // knob stops at (60, 80).
  const float reach = std::min(maxRadius, length);
  if (engine::Transform* knob = handle.Get()) {
    knob->SetLocalPosition({direction.x * reach, direction.y * reach, 0.0f});
  }
}

void Joystick::Released(engine::PointerEventData& event) {
  if (event.pointer_id != fingerId) {
    return;
  }
  // The reset comes first, so the callback already sees IsDraging false and the knob centred.
  RestJoystick();
  Fire(OnPointerUp, 0.0f, 0.0f);
}

Vector2 Joystick::HomeOnScreen(const engine::Camera* camera) const {
  const engine::Transform* background = backGround.Get();
  const engine::Transform* parent = background != nullptr ? background->Parent() : nullptr;
  const Vector3 world =
      parent != nullptr ? parent->TransformPoint(backGroundOriginLocalPostion) : backGroundOriginLocalPostion;
  return engine::RectTransformUtility::WorldToScreenPoint(camera, world);
}

void Joystick::Clicked(engine::PointerEventData& event) {
  if ((event.position - event.press_position).Magnitude() > kClickSlop) {
    return;
  }
  // Both points on the screen: a tap near the home position.
  if ((event.position - HomeOnScreen(event.PressEventCamera())).Magnitude() > kClickReach) {
    return;
  }
  Fire(OnPointerClick, 0.0f, 0.0f);
}

void Joystick::Update() {
  const engine::Transform* background = backGround.Get();
  const engine::Transform* knob = handle.Get();
  if (!IsDraging() || background == nullptr || knob == nullptr) {
    return;
  }
  const Vector2 v = background->Position().ToVector2() - knob->Position().ToVector2();
  // A knob at (30, 40) with maxRadius 100 gives 0.5. Deflections of 0.01 or less are not reported,
  // which also holds back the meaningless bearing of a centred knob.
  const float distance = std::clamp(knob->LocalPosition().Magnitude() / maxRadius, 0.0f, 1.0f);
  if (OnValueChanged && distance > 0.01f) {
    Fire(OnValueChanged, Bearing(v), distance);
  }
}

}  // namespace Brem
