#pragma once

#include <deque>
#include <vector>

#include "platform/engine/vector2.hpp"

namespace window {

// Mouse button presses and releases in the order they happened, handed out
// at most one per button a frame: the UI event system reads a button's
// state once a frame, so a press and release (or a release and press of a
// held button) within one frame would otherwise hide one of them.
class ButtonQueue {
 public:
  struct Transition {
    int button = 0;  // 0 .. kButtons - 1
    bool down = false;
    engine::Vector2 point;  // where the pointer was
  };
  static constexpr int kButtons = 3;

  // Buttons outside 0 .. kButtons - 1 are ignored.
  void Push(int button, bool down, engine::Vector2 point);
  // The transitions to apply this frame: the oldest waiting one of each
  // button, in the order they happened.
  std::vector<Transition> TakeFrame();
  bool Waiting() const noexcept;

 private:
  std::deque<Transition> waiting_;  // oldest first
};

}  // namespace window
