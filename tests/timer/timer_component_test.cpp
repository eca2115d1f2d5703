/*
 * Tests the timer component on a world stepped by hand, mostly in 16 ms frames. Handlers made by
 * the fixture note the frame, engine and serial number of each run, and the tests compare that
 * list with the exact runs expected. They cover timing, time scale, deletion, raising handlers and
 * shutdown.
 */
#include "timer/timer_component.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using namespace Brem;

constexpr float kFrame16 = 0.016f;

struct TimerRun {
  int frame;
  char engine;  // 's' scaled, 'u' unscaled
  int sn;
  bool operator==(const TimerRun&) const = default;
};

class TimerComponentTest : public ::testing::Test {
 protected:
  TimerComponentTest() : timer(world.CreateGameObject("Framework").AddComponent<TimerComponent>()) {}

  // The run is noted before the body is called, so a body that throws still leaves its entry. The
  // default body returns 0, which ends the timer after one run.
  TimerHelper::Handler Record(
      char engine, std::function<int()> body = [] { return 0; }) {
    return TimerHelper::Handler::Make([this, engine, body = std::move(body)](int sn) {
      runs.push_back({frame, engine, sn});
      return body();
    });
  }

  void Frames(int count, float deltaTime = kFrame16) {
    for (int i = 0; i < count; ++i) {
      // Counted before the step, so handlers in the first step see frame 1.
      ++frame;
      world.Step(deltaTime);
    }
  }

  engine::World world;
  TimerComponent& timer;
  std::vector<TimerRun> runs;
  int frame = 0;
};

TEST_F(TimerComponentTest, RegistersWithTheFrameworkWhenCreated) {
  EXPECT_EQ(framework::GameEntry::GetComponent<TimerComponent>(), &timer);
}

// Frame 2 reaches 32 ms and brings the first run. The 50 ms timer is still short at 48 ms in frame
// 3 and runs in frame 4, at 64 ms.
TEST_F(TimerComponentTest, EnginesFollowTheFrameTimes) {
  timer.Add(0, 0, Record('s'));
  timer.AddUnscaled(50, 0, Record('u'));
  Frames(4);
  EXPECT_EQ(runs, (std::vector<TimerRun>{{2, 's', 1}, {4, 'u', 1}}));
}

// The scaled clock gains nothing in the ten stopped frames, so after the restart its timer needs
// two full frames, 11 and 12, just as it would from the beginning.
TEST_F(TimerComponentTest, TimeScaleZeroStopsOnlyTheScaledEngine) {
  world.SetTimeScale(0.0f);
  timer.Add(0, 0, Record('s'));
  timer.AddUnscaled(0, 0, Record('u'));
  Frames(10);
  EXPECT_EQ(runs, (std::vector<TimerRun>{{2, 'u', 1}}));
  world.SetTimeScale(1.0f);
  Frames(2);
  EXPECT_EQ(runs.back(), (TimerRun{12, 's', 1}));
}

// Both engines count from 1, so Delete(1) must leave the unscaled timer 1 alone. Deleting the
// unknown serial 7 must do nothing.
TEST_F(TimerComponentTest, SerialNumbersOfTheEnginesAreIndependent) {
  EXPECT_EQ(timer.Add(0, 0, Record('s')), 1);
  EXPECT_EQ(timer.AddUnscaled(0, 0, Record('u')), 1);
  EXPECT_EQ(timer.AddUnscaled(0, 0, Record('u')), 2);
  timer.Delete(1);
  timer.DeleteUnscaled(2);
  timer.Delete(7);
  Frames(3);
  EXPECT_EQ(runs, (std::vector<TimerRun>{{2, 'u', 1}}));
}

// Had the 16 ms survived, the 50 ms timer would have reached 64 ms in frame 4 instead of frame 5.
TEST_F(TimerComponentTest, DeleteAllDropsPendingTimersAndRestartsClocksAndSerials) {
  timer.Add(0, 0, Record('s'));
  timer.AddUnscaled(0, 0, Record('u'));
  Frames(1);  // leaves 16 ms on both clocks
  timer.DeleteAll();
  EXPECT_EQ(timer.Add(50, 0, Record('s')), 1);
  EXPECT_EQ(timer.AddUnscaled(0, 0, Record('u')), 1);
  Frames(4);
  // Counted from clock 0: the 50 ms timer needs a fourth frame.
  EXPECT_EQ(runs, (std::vector<TimerRun>{{3, 'u', 1}, {5, 's', 1}}));
}

// The first handler clears everything in the middle of frame 2, so the old scaled timer 2 and the
// old unscaled timer must never run. Their replacements start again at serial 1, and the scaled
// one runs a frame later than the unscaled one.
TEST_F(TimerComponentTest, DeleteAllInsideAHandlerStopsTheOldRunList) {
  timer.Add(0, 0, Record('s', [this] {
              timer.DeleteAll();
              timer.Add(0, 0, Record('s'));
              timer.AddUnscaled(0, 0, Record('u'));
              return 100;
            }));
  timer.Add(0, 0, Record('s'));
  timer.AddUnscaled(0, 0, Record('u'));
  Frames(4);
  // The new unscaled engine is ticked in the frame of the DeleteAll already.
  EXPECT_EQ(runs, (std::vector<TimerRun>{{2, 's', 1}, {3, 'u', 1}, {4, 's', 1}}));
}

// The raising timer appears once in six frames, so it is not tried again, and both the next scaled
// timer and the unscaled engine still run in the same frame.
TEST_F(TimerComponentTest, RaisingHandlerIsLoggedAndTheFrameGoesOn) {
  test_support::LogCapture log;
  timer.Add(0, 0, Record('s', []() -> int {
              throw std::runtime_error("main.lua:7: attempt to call a nil value");
            }));
  timer.Add(0, 0, Record('s'));
  timer.AddUnscaled(0, 0, Record('u'));
  Frames(6);
  EXPECT_EQ(runs, (std::vector<TimerRun>{{2, 's', 1}, {2, 's', 2}, {2, 'u', 1}}));
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "main.lua:7: attempt to call a nil value"));
}

// The shared pointer's count shows who still holds a handler: the local one and two lambdas make
// 3, and shutdown must bring it back to 1. Adding a timer afterwards throws, while stepping the
// world stays possible.
TEST_F(TimerComponentTest, ShutdownDropsEveryHandler) {
  const auto held = std::make_shared<int>(0);
  timer.Add(1'000, 0, TimerHelper::Handler::Make([held](int) { return 0; }));
  timer.AddUnscaled(1'000, 0, TimerHelper::Handler::Make([held](int) { return 0; }));
  EXPECT_EQ(held.use_count(), 3);
  framework::GameEntry::ShutdownFramework();
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_THROW(timer.Add(0, 0, Record('s')), std::logic_error);
  Frames(2);
  EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace brem_test
