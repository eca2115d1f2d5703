/*
 * Drives a World frame by frame, with Step or with Run, and checks its clocks, the order of its
 * phases, the ageing of touches and how failures and quitting are handled. Components, hooks and
 * end-of-frame calls write to local lists or flags, which are compared once the frames are done.
 * In a fed world time passes only by the steps given, so the sums are exact; the real-clock test
 * can only check bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/input.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

using ::testing::ElementsAre;

TEST(FrameLoopTest, TimesAreSingleSecondsScaledAndUnscaled) {
  World world;
  EXPECT_EQ(world.GetTime().frame_count, 0);
  world.Step(0.25f);
  // The scale applies from the next step on. Scaled time is 0.25 + 0.25 * 2 = 0.75, while unscaled
  // time is 0.5.
  world.SetTimeScale(2.0f);
  EXPECT_EQ(world.GetTime().time_scale, 2.0f);
  world.Step(0.25f);

  const FrameTime& time = world.GetTime();
  EXPECT_EQ(time.frame_count, 2);
  EXPECT_FLOAT_EQ(time.delta_time, 0.5f);
  EXPECT_FLOAT_EQ(time.unscaled_delta_time, 0.25f);
  EXPECT_FLOAT_EQ(time.time, 0.75f);
  EXPECT_FLOAT_EQ(time.unscaled_time, 0.5f);
  // The fed clock is the real clock of a fed world.
  EXPECT_FLOAT_EQ(world.RealtimeSinceStartup(), 0.5f);

  // A scale of zero is allowed and freezes scaled time at 0.75; the unscaled clock still goes from
  // 0.5 to 1.5.
  world.SetTimeScale(0.0f);
  world.Step(1.0f);
  EXPECT_FLOAT_EQ(world.GetTime().time, 0.75f);
  EXPECT_FLOAT_EQ(world.GetTime().unscaled_time, 1.5f);
}

TEST(FrameLoopTest, RefusesBadTimeScalesAndTreatsBadDeltasAsZero) {
  World world;
  for (float scale :
       {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(world.SetTimeScale(scale), std::invalid_argument) << scale;
  }
  // Unlike a bad scale, a bad delta does not throw: the frame runs with a length of zero.
  for (float delta : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    world.Step(delta);
    EXPECT_EQ(world.GetTime().delta_time, 0.0f) << delta;
  }
  EXPECT_EQ(world.GetTime().time, 0.0f);
}

TEST(FrameLoopTest, HooksRunAtTheirPhasesAndCanBeRemoved) {
  World world;
  std::vector<std::string> journal;
  struct Noter : Component {
    // A struct local to a function cannot use that function's variables, so the list is passed in
    // by pointer. It must be set before the first Step, which writes through it.
    std::vector<std::string>* journal;
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
  };
  world.CreateGameObject("Root").AddComponent<Noter>().journal = &journal;
  // The hooks are added out of frame order, with the end before the render, so the journal shows
  // that the phase decides when they run. The second frame lacks "end" because its hook was
  // removed in between.
  world.AddHook(FramePhase::FrameStart, [&] { journal.push_back("drain"); });
  HookId end = world.AddHook(FramePhase::EndOfFrame, [&] { journal.push_back("end"); });
  world.AddHook(FramePhase::Render, [&] { journal.push_back("render"); });
  EXPECT_THROW(world.AddHook(FramePhase::Update, [] {}), std::invalid_argument);

  world.Step(0.1f);
  world.RemoveHook(end);
  world.Step(0.1f);

  EXPECT_THAT(journal, ElementsAre("drain", "Update", "LateUpdate", "render", "end", "drain", "Update",
                                   "LateUpdate", "render"));
}

// Touch phases age once a frame even in a scene without an event system.
TEST(FrameLoopTest, EveryFrameAgesTheTouches) {
  // Input is static and shared by the whole process, so touches are cleared here and again after
  // the last step.
  Input::Reset();
  World world;
  std::vector<std::string> seen;
  struct Reader : Component {
    std::vector<std::string>* seen;
    void LateUpdate() override {
      // Indexed by the phase's value, so the order must match the enum.
      constexpr const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
      seen->push_back(Input::TouchCount() == 0 ? "none" : kPhases[static_cast<int>(Input::GetTouch(0).phase)]);
    }
  };
  world.CreateGameObject("Reader").AddComponent<Reader>().seen = &seen;

  // One entry per step: a new touch is Began, left alone it turns Stationary, and a new position
  // makes it Moved. An ended touch can still be read for one frame, as Ended, and is gone in the
  // next.
  Input::SetTouch(3, {10, 10});
  world.Step(0.1f);
  world.Step(0.1f);
  Input::SetTouch(3, {20, 10});
  world.Step(0.1f);
  Input::EndTouch(3);
  world.Step(0.1f);
  world.Step(0.1f);
  Input::Reset();

  EXPECT_THAT(seen, ElementsAre("Began", "Stationary", "Moved", "Ended", "none"));
}

TEST(FrameLoopTest, FailingHookIsReportedAndTheFrameGoesOn) {
  ReportCapture reports;
  World world;
  int later = 0;
  // The failing hook is added before the counting one, so later reaches 1 only if the exception
  // does not stop the rest of the phase.
  world.AddHook(FramePhase::EndOfFrame, [] { throw std::runtime_error("hook broke"); });
  world.AddHook(FramePhase::EndOfFrame, [&] { ++later; });
  world.CallAtEndOfFrame([] { throw std::runtime_error("call broke"); });
  EXPECT_TRUE(world.Step(0.1f));
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(reports.Contains(Severity::Error, "hook broke"));
  EXPECT_TRUE(reports.Contains(Severity::Error, "call broke"));
}

TEST(FrameLoopTest, EndOfFrameCallsRunOnceAndCallsAddedMeanwhileWait) {
  World world;
  std::vector<int> ran;
  world.CallAtEndOfFrame([&] {
    ran.push_back(1);
    // Added while the end-of-frame calls are running, so it waits for the next frame. The third
    // step shows that neither call is repeated.
    world.CallAtEndOfFrame([&] { ran.push_back(2); });
  });
  world.Step(0.1f);
  EXPECT_THAT(ran, ElementsAre(1));
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(ran, ElementsAre(1, 2));
}

TEST(FrameLoopTest, StepInsideAFrameAndShutdownInsideAFrameAreRefused) {
  World world;
  bool step_refused = false;
  bool shutdown_refused = false;
  world.CallAtEndOfFrame([&] {
    // Caught on the spot, because an exception that left this call would end up as an error report
    // and never reach the test.
    try {
      world.Step(0.1f);
    } catch (const std::logic_error&) {
      step_refused = true;
    }
    try {
      world.Shutdown();
    } catch (const std::logic_error&) {
      shutdown_refused = true;
    }
  });
  world.Step(0.1f);
  EXPECT_TRUE(step_refused);
  EXPECT_TRUE(shutdown_refused);
  // The refused shutdown must have had no effect on the world.
  EXPECT_FALSE(world.HasQuit());
}

// An empty argument leaves that limit or the fixed step unset.
RunOptions Options(std::optional<std::int64_t> frames, std::optional<double> seconds,
                   std::optional<double> step, double fps = 60.0) {
  RunOptions options;
  options.frames = frames;
  options.seconds = seconds;
  options.step = step;
  options.fps = fps;
  return options;
}

TEST(FrameLoopTest, RunWithAFixedStepStopsAtTheLimits) {
  World world;
  EXPECT_EQ(world.Run(Options(5, {}, 0.1)), 5);
  EXPECT_EQ(world.GetTime().frame_count, 5);

  // The limit is a point on the world's clock, not a length of time. Five steps of 0.1 have
  // brought it to 0.5, so two steps of 0.25 reach 1.0; counted from the call it would take four.
  EXPECT_EQ(world.Run(Options({}, 1.0, 0.25)), 2);  // from 0.5 to 1.0
  EXPECT_FLOAT_EQ(world.GetTime().unscaled_time, 1.0f);
  EXPECT_FLOAT_EQ(world.RealtimeSinceStartup(), 1.0f);

  EXPECT_THROW(world.Run(Options(1, {}, {})), std::invalid_argument);  // a fed world needs a step
  EXPECT_THROW(world.Run(Options(1, {}, 0.0)), std::invalid_argument);
}

TEST(FrameLoopTest, RunStopsWhenAQuitIsCarriedOut) {
  World world;
  // The quit is requested during the first frame and carried out with it, so Run returns 1
  // although 100 frames were allowed.
  world.CallAtEndOfFrame([&] { world.RequestQuit(); });
  EXPECT_EQ(world.Run(Options(100, {}, 0.1)), 1);
  EXPECT_TRUE(world.HasQuit());
}

TEST(FrameLoopTest, RealClockRunPacesFramesAndRefusesAFixedStep) {
  World world({.clock = ClockMode::Real});
  EXPECT_THROW(world.Run(Options(1, {}, 0.1)), std::invalid_argument);
  // At 200 frames a second each frame is due 5 ms after the last. How long the run really takes
  // depends on the machine, so only the frame count is exact.
  EXPECT_EQ(world.Run(Options(3, {}, {}, 200.0)), 3);
  EXPECT_GT(world.GetTime().unscaled_time, 0.0f);
  // The real clock goes on after the last frame took its time, so it can be ahead of the frame's
  // time but not behind it.
  EXPECT_GE(world.RealtimeSinceStartup(), world.GetTime().unscaled_time);
}

}  // namespace
}  // namespace engine_test
