/*
 * Spreads bursts of button transitions over frames: Push appends to one deque, and TakeFrame
 * removes the first waiting entry of each button and leaves the others in order for later calls.
 */
#include "platform/window/button_queue.hpp"

#include <array>

namespace window {

void ButtonQueue::Push(int button, bool down, engine::Vector2 point) {
  if (button < 0 || button >= kButtons) {
    return;
  }
  waiting_.push_back({button, down, point});
}

std::vector<ButtonQueue::Transition> ButtonQueue::TakeFrame() {
  std::vector<Transition> frame;
  std::array<bool, kButtons> taken{};
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    bool& button_taken = taken[static_cast<std::size_t>(it->button)];
    // Left down, left up, right down gives left down and right down now, and left up on the next
    // call.
    if (button_taken) {
      ++it;
      continue;
    }
    button_taken = true;
    frame.push_back(*it);
    it = waiting_.erase(it);
  }
  return frame;
}

bool ButtonQueue::Waiting() const noexcept {
  return !waiting_.empty();
}

}  // namespace window
