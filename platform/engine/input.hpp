#pragma once

#include <vector>

#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int finger_id = 0;
  Vector2 position;
  Vector2 delta_position;
  TouchPhase phase = TouchPhase::Began;
};

// The pointer input of a headless host: what tests, the terminal and later a
// window set, and what the event system and scripts read. Main thread only.
// A touch set in a frame reads as Began, then Moved or Stationary; an ended
// touch reads as Ended for one frame (until NextFrame) and is gone after.
class Input {
 public:
  static Vector3 MousePosition() noexcept;
  static void SetMousePosition(Vector2 position) noexcept;
  // Buttons 0 (left), 1 (right) and 2 (middle); others read as up.
  static bool GetMouseButton(int button) noexcept;
  static void SetMouseButton(int button, bool down) noexcept;
  static bool MousePresent() noexcept;
  static void SetMousePresent(bool present) noexcept;

  static int TouchCount() noexcept;
  // Throws std::out_of_range outside 0..TouchCount()-1.
  static Touch GetTouch(int index);
  // Puts a finger down or moves it.
  static void SetTouch(int finger_id, Vector2 position);
  static void EndTouch(int finger_id);

  // Ages the touches by a frame: ended ones go, the rest read as Stationary
  // until they move. World::Step calls it at the end of every frame.
  static void NextFrame();
  // No buttons, no touches, the mouse at the origin and present.
  static void Reset();
};

}  // namespace engine
