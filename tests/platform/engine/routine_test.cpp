/*
 * Pins down when coroutine routines run within a world's frame and what ends them: their own end,
 * a stop, deactivation, destruction or an exception. The usual pattern is to start routines on the
 * fixture's object, advance frames with Step and compare a shared journal of text entries, so the
 * order of events is checked and not just their occurrence. The first step runs inside the start
 * call; later ones run after the updates and before the late updates, or at the end of the frame,
 * depending on what the routine awaits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

using ::testing::ElementsAre;

using Journal = std::vector<std::string>;

// Notes its updates, so routine steps can be placed against them.
class UpdateNoter : public Component {
 public:
  explicit UpdateNoter(Journal& journal) : journal_(journal) {}

 protected:
  void Update() override { journal_.push_back("Update"); }
  void LateUpdate() override { journal_.push_back("LateUpdate"); }

 private:
  // Held by reference, so the journal has to outlive the last update of this component.
  Journal& journal_;
};

// The label is taken by value because a coroutine copies its parameters into its frame; a
// reference to the caller's temporary would dangle after the first wait. A count of 2 writes three
// entries, such as r0, r1 and r.end, with a wait between each two.
Routine Steps(Journal& journal, std::string label, int count) {
  for (int i = 0; i < count; ++i) {
    journal.push_back(label + std::to_string(i));
    co_await NextFrame();
  }
  journal.push_back(label + ".end");
}

class RoutineTest : public ::testing::Test {
 protected:
  World world;
  // Initialised from world, so it must be declared after it.
  GameObject& object = world.CreateGameObject("Runner");
  Journal journal;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
  RoutineHandle handle = object.StartRoutine(Steps(journal, "r", 2));
  EXPECT_THAT(journal, ElementsAre("r0"));
  EXPECT_TRUE(handle.IsRunning());
}

TEST_F(RoutineTest, ResumesAfterUpdatesAndBeforeLateUpdates) {
  object.AddComponent<UpdateNoter>(journal);
  object.StartRoutine(Steps(journal, "r", 2));
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("r0", "Update", "r1", "LateUpdate", "Update", "r.end", "LateUpdate"));
}

TEST_F(RoutineTest, CreatedValueRunsNothingUntilStarted) {
  // Calling a coroutine function only creates a suspended value. The world knows nothing of it
  // until StartRoutine takes it over by move, so stepping leaves it untouched.
  Routine routine = Steps(journal, "later", 1);
  world.Step(0.1f);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(routine.IsStartable());
  object.StartRoutine(std::move(routine));
  EXPECT_THAT(journal, ElementsAre("later0"));
}

TEST_F(RoutineTest, StartedInsideStartRunsItsFirstStepThere) {
  struct Starter : Component {
    Journal* journal;
    void Start() override {
      journal->push_back("Start.begin");
      StartRoutine(Steps(*journal, "r", 1));
      journal->push_back("Start.end");
    }
  };
  auto& starter = object.AddComponent<Starter>();
  // Setting the pointer after AddComponent works because Start waits for the first world step.
  starter.journal = &journal;
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("Start.begin", "r0", "Start.end", "r.end"));
}

TEST_F(RoutineTest, StopEndsItAndFreesItsFrame) {
  // The coroutine frame keeps a copy of this pointer, so its use count shows whether the frame
  // exists: 2 while the routine waits, 1 once it is freed. The loop has no exit, so only the stop
  // can free it, and it does so within the call.
  auto alive = std::make_shared<int>(0);
  auto holder = [](std::shared_ptr<int> /*keep*/, Journal& notes) -> Routine {
    for (;;) {
      notes.push_back("tick");
      co_await NextFrame();
    }
  };
  RoutineHandle handle = object.StartRoutine(holder(alive, journal));
  EXPECT_EQ(alive.use_count(), 2);
  object.StopRoutine(handle);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(alive.use_count(), 1);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("tick"));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutines) {
  GameObject& child = world.CreateGameObject("Child", &object.GetTransform());
  RoutineHandle on_child = child.StartRoutine(Steps(journal, "c", 10));
  RoutineHandle on_parent = object.StartRoutine(Steps(journal, "p", 10));

  // The child is not deactivated itself, yet its routine stops because its parent no longer is
  // active.
  object.SetActive(false);
  EXPECT_FALSE(on_child.IsRunning());
  EXPECT_FALSE(on_parent.IsRunning());

  // Reactivation does not revive stopped routines: the journal never gets c1 or p1, and new ones
  // must be started.
  object.SetActive(true);
  RoutineHandle again = child.StartRoutine(Steps(journal, "d", 10));
  world.Destroy(object);
  world.Step(0.1f);  // resumed once more before the end-of-frame destruction
  EXPECT_FALSE(again.IsRunning());
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("c0", "p0", "d0", "d1"));
}

TEST_F(RoutineTest, RefusedOnAnInactiveObject) {
  ReportCapture reports;
  object.SetActive(false);
  // A refused start still returns a handle, one that is not running, and skips even the first step
  // that would normally run inside the call.
  RoutineHandle handle = object.StartRoutine(Steps(journal, "r", 1));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(reports.Contains(Severity::Error, "not active"));
}

TEST_F(RoutineTest, ComponentStopsOnlyWhatItStartedAndItsDestructionStopsThem) {
  struct Owner : Component {};
  auto& first = object.AddComponent<Owner>();
  auto& second = object.AddComponent<Owner>();
  RoutineHandle a = first.StartRoutine(Steps(journal, "a", 10));
  RoutineHandle b = second.StartRoutine(Steps(journal, "b", 10));
  // Both components sit on the same object, so ownership goes by the component that started a
  // routine and not by the object.
  first.StopAllRoutines();
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  world.DestroyImmediate(second);
  EXPECT_FALSE(b.IsRunning());
}

TEST_F(RoutineTest, SecondsFollowScaledTimeAndRealtimeIgnoresTheScale) {
  auto timed = [](Journal& notes) -> Routine {
    co_await WaitForSeconds(1.0f);
    notes.push_back("scaled");
  };
  auto real = [](Journal& notes) -> Routine {
    co_await WaitForSecondsRealtime(1.0f);
    notes.push_back("real");
  };
  world.SetTimeScale(0.5f);
  object.StartRoutine(timed(journal));
  object.StartRoutine(real(journal));
  for (int frame = 1; frame <= 4; ++frame) {
    // At half scale a step of 0.5 counts as 0.25 scaled seconds, so one scaled second takes four
    // frames and one real second takes two. These values are exact in binary, so rounding cannot
    // shift the frame. The frame entry is written after the step, hence "real" comes before
    // "frame2".
    world.Step(0.5f);
    journal.push_back("frame" + std::to_string(frame));
  }
  EXPECT_THAT(journal, ElementsAre("frame1", "real", "frame2", "frame3", "scaled", "frame4"));
}

TEST_F(RoutineTest, ZeroSecondsStillWaitsOneFrame) {
  auto timed = [](Journal& notes) -> Routine {
    co_await WaitForSeconds(0.0f);
    notes.push_back("done");
  };
  object.StartRoutine(timed(journal));
  EXPECT_TRUE(journal.empty());
  // Even a step of zero length counts as the next frame and ends the wait.
  world.Step(0.0f);
  EXPECT_THAT(journal, ElementsAre("done"));
}

TEST_F(RoutineTest, ConditionsArePolledOncePerFrame) {
  int polls = 0;
  bool open = false;
  // A lambda's captures live in the lambda object and not in the coroutine frame. It is therefore
  // a named variable that lives through the steps below; a temporary would be gone at the first
  // resume.
  auto gate = [&]() -> Routine {
    co_await WaitUntil([&] {
      ++polls;
      return open;
    });
    journal.push_back("through");
  };
  object.StartRoutine(gate());
  EXPECT_EQ(polls, 1);  // checked at once
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_EQ(polls, 3);
  open = true;
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("through"));
  world.Step(0.1f);
  // Once the condition has held, at the fourth poll, it is not asked again.
  EXPECT_EQ(polls, 4);
}

TEST_F(RoutineTest, WaitWhileContinuesAtOnceWhenNothingToWaitFor) {
  auto body = [&]() -> Routine {
    // The condition is false from the start, so the routine goes on within the start call and no
    // step is needed.
    co_await WaitWhile([] { return false; });
    journal.push_back("no wait");
  };
  object.StartRoutine(body());
  EXPECT_THAT(journal, ElementsAre("no wait"));
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdate) {
  object.AddComponent<UpdateNoter>(journal);
  auto body = [&]() -> Routine {
    co_await EndOfFrame();
    journal.push_back("eof1");
    // Awaited while the end of frame 1 is being handled, this waits for the end of frame 2 and
    // does not continue at once.
    co_await EndOfFrame();
    journal.push_back("eof2");
  };
  object.StartRoutine(body());
  world.CallAtEndOfFrame([&] { journal.push_back("call"); });
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("Update", "LateUpdate", "eof1", "call", "Update", "LateUpdate", "eof2"));
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndTheCallerContinuesWhenItEnds) {
  auto outer = [&]() -> Routine {
    journal.push_back("outer.begin");
    // Awaiting a routine value runs it as part of the caller. Its end passes straight on, so
    // inner.end and outer.end fall in the same frame.
    co_await Steps(journal, "inner", 2);
    journal.push_back("outer.end");
  };
  object.StartRoutine(outer());
  EXPECT_THAT(journal, ElementsAre("outer.begin", "inner0"));
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("outer.begin", "inner0", "inner1", "inner.end", "outer.end"));
}

TEST_F(RoutineTest, WaitingForAStartedRoutineResumesWhenItEnds) {
  RoutineHandle worker = object.StartRoutine(Steps(journal, "w", 2));
  auto waiter = [&]() -> Routine {
    // Awaiting a handle only watches a routine that runs by itself, in contrast to awaiting a
    // routine value.
    co_await worker;
    journal.push_back("waiter");
  };
  object.StartRoutine(waiter());
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("w0", "w1", "w.end", "waiter"));

  // A stopped routine also releases its waiters.
  RoutineHandle endless = object.StartRoutine(Steps(journal, "e", 100));
  auto second = [&]() -> Routine {
    co_await endless;
    journal.push_back("released");
  };
  object.StartRoutine(second());
  object.StopRoutine(endless);
  world.Step(0.1f);
  EXPECT_EQ(journal.back(), "released");
}

TEST_F(RoutineTest, ExceptionIsReportedAndEndsOnlyThatRoutine) {
  ReportCapture reports;
  auto failing = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  };
  RoutineHandle bad = object.StartRoutine(failing());
  RoutineHandle good = object.StartRoutine(Steps(journal, "g", 3));
  // Both routines are due in this step, so the failure of one must not keep the other from its
  // turn. The report also carries the object's name, which tells where the routine ran.
  world.Step(0.1f);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(good.IsRunning());
  EXPECT_TRUE(reports.Contains(Severity::Error, "routine broke"));
  EXPECT_TRUE(reports.Contains(Severity::Error, "\"Runner\""));
}

TEST_F(RoutineTest, ExceptionOfANestedRoutineReachesTheCaller) {
  auto inner = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("inner broke");
  };
  auto outer = [&]() -> Routine {
    try {
      // The throw comes after a wait, when a world step resumes the inner routine. It still
      // surfaces at this await, so an ordinary try block in the caller catches it.
      co_await inner();
    } catch (const std::runtime_error& error) {
      journal.push_back(error.what());
    }
  };
  object.StartRoutine(outer());
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("inner broke"));
}

TEST_F(RoutineTest, RoutineStoppingItsOwnObjectEndsAtItsNextWait) {
  auto body = [&]() -> Routine {
    journal.push_back("before");
    // The body is running at this moment, so it cannot be torn down here. It goes on to its next
    // wait and ends there, and reactivating the object later does not resume it.
    object.SetActive(false);
    journal.push_back("after");
    co_await NextFrame();
    journal.push_back("never");
  };
  RoutineHandle handle = object.StartRoutine(body());
  EXPECT_FALSE(handle.IsRunning());
  object.SetActive(true);
  world.Step(0.1f);
  EXPECT_THAT(journal, ElementsAre("before", "after"));
}

TEST_F(RoutineTest, PollingAFlagSetByARoutineSeesItOneFrameLater) {
  // A component polling in Update (like a procedure) sees a flag that a
  // routine sets in the routine pass only in the following frame.
  bool flag = false;
  int seen_in_frame = 0;
  struct Poller : Component {
    bool* flag;
    int* seen;
    void Update() override {
      // Zero stands for "not seen yet", and the first sighting is kept. In frame 1 Update runs
      // before the routine sets the flag, so frame 2 is recorded.
      if (*flag && *seen == 0)
        *seen = GetWorld().GetTime().frame_count;
    }
  };
  auto& poller = object.AddComponent<Poller>();
  poller.flag = &flag;
  poller.seen = &seen_in_frame;
  auto setter = [&]() -> Routine {
    co_await NextFrame();
    flag = true;
  };
  object.StartRoutine(setter());
  world.Step(0.1f);
  EXPECT_TRUE(flag);
  EXPECT_EQ(seen_in_frame, 0);
  world.Step(0.1f);
  EXPECT_EQ(seen_in_frame, 2);
}

}  // namespace
}  // namespace engine_test
