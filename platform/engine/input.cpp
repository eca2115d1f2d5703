/*
 * Keeps the mouse and touch state that a host writes and the rest of the engine reads. All of it
 * sits in one shared record, created on first use. Within a frame, SetTouch and EndTouch change
 * the phases of the listed touches; NextFrame then drops the ended ones and settles the others, so
 * it has to run after the frame's readers.
 */
#include "platform/engine/input.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace engine {

namespace {

struct State {
  Vector2 mouse;
  std::array<bool, 3> buttons{};
  bool mouse_present = true;
  std::vector<Touch> touches;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

Vector3 Input::MousePosition() noexcept {
  return Vector3(TheState().mouse);
}

void Input::SetMousePosition(Vector2 position) noexcept {
  TheState().mouse = position;
}

bool Input::GetMouseButton(int button) noexcept {
  // The range test comes first, so a bad button number never indexes the array.
  return button >= 0 && button < 3 && TheState().buttons[static_cast<std::size_t>(button)];
}

void Input::SetMouseButton(int button, bool down) noexcept {
  if (button >= 0 && button < 3) {
    TheState().buttons[static_cast<std::size_t>(button)] = down;
  }
}

bool Input::MousePresent() noexcept {
  return TheState().mouse_present;
}

void Input::SetMousePresent(bool present) noexcept {
  TheState().mouse_present = present;
}

int Input::TouchCount() noexcept {
  return static_cast<int>(TheState().touches.size());
}

Touch Input::GetTouch(int index) {
  auto& touches = TheState().touches;
  if (index < 0 || index >= TouchCount()) {
    throw std::out_of_range("there is no touch " + std::to_string(index));
  }
  return touches[static_cast<std::size_t>(index)];
}

void Input::SetTouch(int finger_id, Vector2 position) {
  auto& touches = TheState().touches;
  auto found = std::find_if(touches.begin(), touches.end(),
                            [finger_id](const Touch& touch) { return touch.finger_id == finger_id; });
  // A finger put down again while its ended touch is still listed counts as a new touch: the old
  // entry goes and the new one joins the end of the list, so touch indices may shift.
  if (found == touches.end() || found->phase == TouchPhase::Ended) {
    if (found != touches.end()) {
      touches.erase(found);
    }
    touches.push_back({finger_id, position, Vector2::Zero(), TouchPhase::Began});
    return;
  }
  found->delta_position = position - found->position;
  found->position = position;
  // A touch that moves in the frame it began stays Began, so readers don't miss the press.
  if (found->phase != TouchPhase::Began) {
    found->phase = TouchPhase::Moved;
  }
}

void Input::EndTouch(int finger_id) {
  for (Touch& touch : TheState().touches) {
    if (touch.finger_id == finger_id) {
      // The entry stays listed and counted, which lets readers see the end; an unknown finger
      // changes nothing.
      touch.phase = TouchPhase::Ended;
      touch.delta_position = Vector2::Zero();
    }
  }
}

void Input::NextFrame() {
  auto& touches = TheState().touches;
  // Ended touches must go before the loop below, which overwrites the phase that identifies them.
  std::erase_if(touches, [](const Touch& touch) { return touch.phase == TouchPhase::Ended; });
  for (Touch& touch : touches) {
    touch.phase = TouchPhase::Stationary;
    touch.delta_position = Vector2::Zero();
  }
}

void Input::Reset() {
  TheState() = State{};
}

}  // namespace engine
