// Mouse button transitions handed to the UI one per button a frame, so that
// none that happened within one frame is lost.

#include "platform/window/button_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace window_test {
namespace {

// A frame's transitions as "L+ R- ..." (L, R, M: buttons 0, 1, 2; + press,
// - release) with the x of each point.
std::string Frame(const std::vector<window::ButtonQueue::Transition>& frame) {
  std::string text;
  for (const auto& transition : frame) {
    if (!text.empty()) {
      text += ' ';
    }
    text += "LRM"[transition.button];
    text += transition.down ? '+' : '-';
    text += std::to_string(static_cast<int>(transition.point.x));
  }
  return text;
}

TEST(ButtonQueueTest, EveryTransitionReachesAFrameInOrderOnePerButton) {
  struct Push {
    int button;
    bool down;
    float x;
  };
  struct Case {
    const char* what;
    std::vector<Push> pushed;         // within one pump
    std::vector<std::string> frames;  // what each following frame takes
  };
  const Case cases[] = {
      {"a click within one frame", {{0, true, 10}, {0, false, 11}}, {"L+10", "L-11", ""}},
      {"a held button released and pressed again", {{0, false, 5}, {0, true, 6}}, {"L-5", "L+6", ""}},
      {"a double click",
       {{0, true, 1}, {0, false, 2}, {0, true, 3}, {0, false, 4}},
       {"L+1", "L-2", "L+3", "L-4", ""}},
      {"two buttons keep their order and share frames",
       {{1, true, 1}, {0, true, 2}, {1, false, 3}, {0, false, 4}},
       {"R+1 L+2", "R-3 L-4", ""}},
      {"a button waits for its own earlier transition only",
       {{0, true, 1}, {0, false, 2}, {2, true, 3}},
       {"L+1 M+3", "L-2", ""}},
      {"buttons the UI does not know are ignored", {{-1, true, 1}, {3, true, 2}, {0, true, 3}}, {"L+3", ""}},
  };
  for (const Case& one : cases) {
    window::ButtonQueue queue;
    for (const Push& push : one.pushed) {
      queue.Push(push.button, push.down, {push.x, 0.0f});
    }
    for (std::size_t i = 0; i < one.frames.size(); ++i) {
      EXPECT_EQ(Frame(queue.TakeFrame()), one.frames[i]) << one.what << ", frame " << i;
      EXPECT_EQ(queue.Waiting(), i + 2 < one.frames.size()) << one.what << ", after frame " << i;
    }
  }
}

}  // namespace
}  // namespace window_test
