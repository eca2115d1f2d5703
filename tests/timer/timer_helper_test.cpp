/*
 * Checks a hierarchical timing wheel by feeding it chosen frame times and reading its state
 * directly. The fixture owns one engine, a frame counter and a list of runs; handlers built by the
 * fixture append the current frame and their serial number, and the tests compare that list with
 * the expected schedule. The engine needs init before add, which SetUp does. A pending timer waits
 * in a wheel slot, drops to a finer wheel when a coarse slot comes up, moves to a run list when
 * due, and then ends or is placed again according to its handler's result.
 */
#include "timer/timer_helper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/log.hpp"
#include "tests/support/log_capture.hpp"

namespace brem_test {
namespace {

using namespace Brem;

constexpr float kFrame16 = 0.016f;
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

struct Fired {
  int frame;
  int sn;
  // Lets a whole run list be compared in one assertion, so a missing, extra or reordered run shows
  // up as a difference.
  bool operator==(const Fired&) const = default;
};

class TimerHelperTest : public ::testing::Test {
 protected:
  void SetUp() override { helper.init(); }

  // A handler that records its run and returns `result`.
  TimerHelper::Handler Record(int result = 0) {
    return TimerHelper::Handler::Make([this, result](int sn) {
      // Reads the fixture's counter when the handler runs, not when it is built, so one handler
      // can record many different frames.
      fired.push_back({frame, sn});
      return result;
    });
  }

  TimerHelper::Handler Do(std::function<int(int)> body) {
    return TimerHelper::Handler::Make([this, body = std::move(body)](int sn) {
      // Recorded before the body runs, so a handler that throws, deletes itself or releases the
      // engine still leaves its entry.
      fired.push_back({frame, sn});
      return body(sn);
    });
  }

  void Frames(int count, float deltaTime = kFrame16) {
    for (int i = 0; i < count; ++i) {
      // Counted before the tick, so handlers running inside the first tick record frame 1.
      ++frame;
      helper.tick(deltaTime);
    }
  }

  // One tick of exactly one step.
  void Steps(int count) { Frames(count, helper.jiffies_sec); }

  // Runs 16 ms frames until something fires; returns the frame number.
  int FrameOfFirstRun(int limit) {
    // The limit is an absolute frame number, not a number of extra frames, and a run recorded
    // earlier ends the loop at once.
    while (fired.empty() && frame < limit) {
      Frames(1);
    }
    return fired.empty() ? -1 : fired.front().frame;
  }

  // A live timer; fails the test when there is none.
  const TimerHelper::Timer& Live(std::int32_t sn) const {
    const TimerHelper::Timer* timer = helper.mapSnTimer.find(sn);
    // Throwing rather than asserting lets this helper return a reference; the uncaught exception
    // then fails the calling test.
    if (timer == nullptr) {
      throw std::out_of_range("no live timer " + std::to_string(sn));
    }
    return *timer;
  }

  // Wheel index and slot of a pending timer.
  std::pair<int, int> Place(std::int32_t sn) const {
    // The timer points at the list that holds it, so comparing addresses with each slot finds its
    // place without searching the lists themselves.
    const TimerHelper::TimerList* container = Live(sn).container;
    for (int k = 0; k < TimerHelper::kWheelCount; ++k) {
      const auto& dial = helper.wheels[k]->vecDial;
      for (int slot = 0; slot < TimerHelper::Wheel::dial_scale; ++slot) {
        if (&dial[slot] == container) {
          return {k, slot};
        }
      }
    }
    // Reached when the timer is held by a list that is no wheel slot, such as the run list.
    return {-1, -1};
  }

  TimerHelper helper;
  std::vector<Fired> fired;
  int frame = 0;
};

TEST_F(TimerHelperTest, InitBuildsFourWheelsWithASinglePrecisionStep) {
  // The step must be this product and not the literal 0.02f: the product is slightly larger, and
  // the frame in which a step completes depends on that difference.
  EXPECT_EQ(helper.jiffies_sec, 20 * 0.001f);
  EXPECT_GT(helper.jiffies_sec, 0.02f);
  ASSERT_EQ(helper.wheels.size(), 4u);
  // Slot widths in milliseconds, each 256 times the one before, so a wheel's full range equals one
  // slot of the next wheel. The last range, 335,544,320 * 256 = 85,899,345,920 ms, needs 64 bits.
  const std::int64_t sizes[] = {20, 5'120, 1'310'720, 335'544'320};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(helper.wheels[k]->dialSize, sizes[k]);
    EXPECT_EQ(helper.wheels[k]->timeRange, sizes[k] * 256);
    EXPECT_EQ(helper.wheels[k]->head, 0);
    EXPECT_EQ(helper.wheels[k]->nextWheel, k < 3 ? helper.wheels[k + 1].get() : nullptr);
  }
  EXPECT_EQ(helper.Count(), 0);
}

TEST_F(TimerHelperTest, SerialNumbersStartAtOneAndCountLiveTimers) {
  EXPECT_EQ(helper.add(100, 0, Record()), 1);
  EXPECT_EQ(helper.add(100, 0, Record()), 2);
  EXPECT_EQ(helper.Count(), 2);
  EXPECT_EQ(Live(2).sn, 2);
}

TEST_F(TimerHelperTest, SerialNumbersWrapAfterTheMaximumAndSkipLiveOnes) {
  helper.add(100'000, 0, Record());  // sn 1 stays live
  // nextSn holds the last number given out, so the next add returns the maximum. The one after it
  // wraps to 1, finds that number still live and takes 2.
  helper.nextSn = kInt32Max - 1;
  EXPECT_EQ(helper.add(100, 0, Record()), kInt32Max);
  EXPECT_EQ(helper.add(100, 0, Record()), 2);
}

// Steps complete when the accumulated single-precision time passes 20.0000014 ms
// multiples: at 32, 48, 64 and 96 ms of 16 ms frames, none at 80 ms.
TEST_F(TimerHelperTest, SixteenMillisecondFramesCompleteStepsInSinglePrecision) {
  // Wheel 0's head after each of the first six frames. Frame 5 leaves it at 3, since 80 ms falls
  // just short of four steps.
  const int heads[] = {0, 1, 2, 3, 3, 4};
  for (int expected : heads) {
    Frames(1);
    EXPECT_EQ(helper.wheels[0]->head, expected) << "frame " << frame;
  }
}

TEST_F(TimerHelperTest, OneSecondFrameRunsFiftySteps) {
  Frames(1, 1.0f);
  // Fifty steps of slightly more than 20 ms add up to a little over one second, so this count
  // depends on how the engine rounds and would change with other arithmetic.
  EXPECT_EQ(helper.wheels[0]->head, 50);
  EXPECT_GE(helper.pileSecs, 0.0f);
  EXPECT_LT(helper.pileSecs, helper.jiffies_sec);
}

struct FirstRunCase {
  std::int32_t delay;
  int frame;  // of 16 ms frames from clock 0
};

class FirstRunTest : public TimerHelperTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunTest, RunsInTheFrameThatCompletesItsStep) {
  // A delay of d ms goes d / 20 slots past the head, and a slot runs when the head leaves it.
  // Delay 0 therefore runs at the first step (32 ms, frame 2), and delay 50 lands in slot 2 and
  // runs at the third step (64 ms, frame 4).
  const std::int32_t sn = helper.add(GetParam().delay, 0, Record());
  EXPECT_EQ(FrameOfFirstRun(1000), GetParam().frame);
  // Runs well past the due time to show that a result of 0 ends the timer after one run.
  Frames(400);
  EXPECT_EQ(fired, (std::vector<Fired>{{GetParam().frame, sn}}));
  EXPECT_EQ(helper.Count(), 0);
}

// The 6,000 ms case reaches wheel 0 at 5,136 ms with 864 ms left, which is slot 43. That slot runs
// 44 steps after the 256th, at the 300th step, which completes in frame 376 and not in frame 375
// at exactly 6,000 ms.
INSTANTIATE_TEST_SUITE_P(Delays, FirstRunTest,
                         ::testing::Values(FirstRunCase{0, 2}, FirstRunCase{-100, 2}, FirstRunCase{19, 2},
                                           FirstRunCase{20, 3}, FirstRunCase{50, 4},
                                           FirstRunCase{5'119, 321},  // 256th step, last slot of wheel 0
                                           FirstRunCase{5'120, 322},  // wheel 1, cascaded at the 256th step
                                           FirstRunCase{6'000, 376}));

struct PlaceCase {
  std::int32_t delay;
  int wheel;
  int slot;
};

// Places timers on an engine that has not ticked, so each head is 0 and the slot found is the
// distance from the head.
class PlaceTest : public TimerHelperTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, PicksTheFirstWheelWhoseRangeCoversTheDelay) {
  const std::int32_t sn = helper.add(GetParam().delay, 0, Record());
  EXPECT_EQ(Place(sn), std::make_pair(GetParam().wheel, GetParam().slot));
}

// Each wheel's last delay is followed by the next wheel's first. Wheel 1's slot 1 starts at 10,220
// and not at 10,240, because distances there are measured from 5,100, the start of wheel 0's last
// slot: (10,220 - 5,100) / 5,120 = 1. In the same way the largest delay gives 5 on wheel 3, where
// a plain division would give 6.
INSTANTIATE_TEST_SUITE_P(Delays, PlaceTest,
                         ::testing::Values(PlaceCase{0, 0, 0}, PlaceCase{-5, 0, 0}, PlaceCase{5'119, 0, 255},
                                           PlaceCase{5'120, 1, 0}, PlaceCase{10'219, 1, 0},
                                           PlaceCase{10'220, 1, 1}, PlaceCase{1'310'719, 1, 255},
                                           PlaceCase{1'310'720, 2, 0}, PlaceCase{335'544'319, 2, 255},
                                           PlaceCase{335'544'320, 3, 0}, PlaceCase{kInt32Max, 3, 5}));

TEST_F(TimerHelperTest, CascadeMovesASixSecondTimerIntoWheelZero) {
  const std::int32_t sn = helper.add(6'000, 0, Record());
  EXPECT_EQ(Place(sn), std::make_pair(1, 0));
  // 320 frames are nominally 5,120 ms, or 256 steps, but single precision leaves the last one
  // incomplete, so the timer has not cascaded yet.
  Frames(320);  // 255 steps
  EXPECT_EQ(Place(sn).first, 1);
  Frames(1);  // the 256th step completes wheel 0's first revolution
  EXPECT_EQ(helper.wheels[1]->head, 1);
  // 6,000 - 5,136 ms remain: 43 slots past the restarted head.
  EXPECT_EQ(Place(sn), std::make_pair(0, 43));
  EXPECT_TRUE(fired.empty());
}

TEST_F(TimerHelperTest, CascadeInALongFrameMeasuresFromTheEndOfTheFrame) {
  const std::int32_t sn = helper.add(5'520, 0, Record());
  // Each of these ticks is one step, so the clock stands at about 5,100 ms with wheel 0 one step
  // short of wrapping.
  Steps(255);
  Frames(1, 0.2f);  // nine steps to 5,300 ms; wheel 0 wraps at the first
  // 220 ms remain from the end of the frame (400 would remain from the step).
  EXPECT_EQ(Place(sn), std::make_pair(0, 11));
  // The wrap sets the head to 0 and the remaining eight of the nine steps move it to 8. Slot 11
  // was counted from the head at the wrap, not from its final position.
  EXPECT_EQ(helper.wheels[0]->head, 8);
  EXPECT_TRUE(fired.empty());
}

// 1,310,710 ms is just inside wheel 1's range and gives a distance of 255 slots. From head 1 that
// is slot 256, which wraps to slot 0, the one being emptied. A cascade that looped until the slot
// was empty would never finish here.
TEST_F(TimerHelperTest, ClockSetBackDoesNotTrapACascade) {
  const std::int32_t sn = helper.add(6'000, 0, Record());
  Steps(255);
  // At the next step the timer leaves wheel 1's slot 0 with 1,310,710 ms to
  // go, which sends it back into that very slot.
  helper.nowTime = -1'304.710 - helper.jiffies_sec;
  Steps(1);
  EXPECT_EQ(Place(sn), std::make_pair(1, 0));
  EXPECT_TRUE(fired.empty());
}

TEST_F(TimerHelperTest, DueTimersOfOneTickRunInStepOrderThenSlotOrder) {
  // Added latest step first: sn 1 is due at step 50, sn 50 at step 1.
  for (int step = 50; step >= 1; --step) {
    helper.add((step - 1) * 20, 0, Record());
  }
  helper.add(980, 0, Record());    // sn 51 shares step 50 with sn 1
  helper.add(1'000, 0, Record());  // sn 52, the 51st step
  Frames(1, 1.0f);
  std::vector<int> order;
  for (const Fired& run : fired) {
    order.push_back(run.sn);
  }
  std::vector<int> expected;
  for (int sn = 50; sn >= 1; --sn) {
    expected.push_back(sn);
  }
  // Timers sharing a slot run in the order they were added, so sn 51 follows sn 1 at step 50.
  expected.push_back(51);
  EXPECT_EQ(order, expected);
  // The timer left is sn 52, whose slot lies one step past the end of the frame.
  EXPECT_EQ(helper.Count(), 1);
}

struct RearmCase {
  int result;
  int nextStep;  // steps after the one that ran it; 0: ended
};

class RearmTest : public TimerHelperTest, public ::testing::WithParamInterface<RearmCase> {};

TEST_P(RearmTest, TheHandlersResultDecidesTheNextRun) {
  // The 7 passed as cycle is stored but does not set the next run; the handler's result replaces
  // it.
  const std::int32_t sn = helper.add(0, 7, Record(GetParam().result));
  EXPECT_EQ(Live(sn).cycle, 7);
  Steps(1);
  ASSERT_EQ(fired.size(), 1u);
  if (GetParam().nextStep == 0) {
    EXPECT_EQ(helper.Count(), 0);
    // Goes further than wheel 0's 256 slots, so a timer wrongly placed again with a short delay
    // would have run.
    Steps(300);
    EXPECT_EQ(fired.size(), 1u);
    return;
  }
  EXPECT_EQ(Live(sn).cycle, GetParam().result);
  // Stops one step early to show that the timer runs neither sooner nor later than expected.
  Steps(GetParam().nextStep - 1);
  EXPECT_EQ(fired.size(), 1u);
  Steps(1);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(helper.Count(), 1);
}

// A result of r ms below wheel 0's range runs again r / 20 + 1 steps later, so 1 and 19 both give
// the next step and 100 gives the sixth. Zero and negative results end the timer.
INSTANTIATE_TEST_SUITE_P(Results, RearmTest,
                         ::testing::Values(RearmCase{100, 6}, RearmCase{1, 1}, RearmCase{19, 1},
                                           RearmCase{20, 2}, RearmCase{6'000, 301}, RearmCase{0, 0},
                                           RearmCase{-5, 0}));

TEST_F(TimerHelperTest, RepeatCountsFromTheClockAtTheEndOfTheFrame) {
  helper.add(0, 0, Record(100));
  // The step that ran it ended nominally at 20 ms, but the next deadline is 32 + 100, measured
  // from the clock after the whole frame.
  Frames(2);  // runs at 32 ms; next deadline 132 ms
  EXPECT_EQ(Live(1).deadline, 132);
}

TEST_F(TimerHelperTest, TimersAddedOrReplacedByAHandlerWaitForTheNextTick) {
  // Both the added timer and the repeat are due at once. If either could join the current tick,
  // the 50 steps of the long frame would run them again and again.
  helper.add(0, 0, Do([this](int) {
               helper.add(0, 0, Record());
               return 1;
             }));
  Frames(1, 1.0f);
  EXPECT_EQ(fired.size(), 1u);
  Frames(1, helper.jiffies_sec);
  // The second tick runs the repeat and the timer added in the first. The repeat adds another one,
  // which waits in turn.
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimerHelperTest, DeletingUnknownFinishedOrDeletedTimersDoesNothing) {
  const std::int32_t done = helper.add(0, 0, Record());
  const std::int32_t live = helper.add(100, 0, Record());
  Steps(1);
  // A one-shot timer leaves the map when it ends, so deleting it later is the same as deleting an
  // unknown number.
  helper.del(done);
  helper.del(99);
  helper.del(-1);
  EXPECT_EQ(helper.Count(), 1);
  helper.del(live);
  helper.del(live);
  EXPECT_EQ(helper.Count(), 0);
  Steps(20);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerHelperTest, TimerDeletedEarlierInTheSameTickIsSkipped) {
  // Captured by reference because the number is known only after the second add, which must come
  // second so that the victim runs later in the list.
  std::int32_t victim = 0;
  helper.add(0, 0, Do([&](int) {
               // Due timers are moved to the run list before the handlers start, so del has to
               // work on that list as well as on wheel slots.
               EXPECT_EQ(Live(victim).container, &helper.executeTimers);
               helper.del(victim);
               return 0;
             }));
  victim = helper.add(0, 0, Record());
  Steps(1);
  EXPECT_EQ(fired, (std::vector<Fired>{{1, 1}}));
  EXPECT_EQ(helper.Count(), 0);
}

TEST_F(TimerHelperTest, HandlerThatDeletesItselfIsNeverPlacedAgain) {
  const std::int32_t sn = helper.add(0, 0, Do([this](int own) {
                                       // The timer is gone from the count while its own handler is
                                       // still running, so the engine must keep the handler usable
                                       // until it returns and must ignore the 100.
                                       helper.del(own);
                                       EXPECT_EQ(helper.Count(), 0);
                                       helper.del(own);
                                       return 100;
                                     }));
  Steps(1);
  EXPECT_EQ(helper.Count(), 0);
  EXPECT_FALSE(helper.mapSnTimer.contains(sn));
  // Looks through each slot of the four wheels, since a timer put back without a map entry would
  // not show in Count.
  for (const auto& wheel : helper.wheels) {
    for (const auto& slot : wheel->vecDial) {
      EXPECT_TRUE(slot.empty());
    }
  }
  Steps(20);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerHelperTest, DeletionsKeepTheOrderOfTheRest) {
  // One slot of 200 timers; deleting its first half and then two of every
  // three of the rest exercises both ways gaps are removed.
  for (int i = 0; i < 200; ++i) {
    helper.add(500, 0, Record());
  }
  std::vector<int> expected;
  for (std::int32_t sn = 1; sn <= 200; ++sn) {
    // Leaves the multiples of three from 102 to 198, 33 timers in all.
    if (sn <= 100 || sn % 3 != 0) {
      helper.del(sn);
    } else {
      expected.push_back(sn);
    }
  }
  // 500 / 20 = 25, and no tick has run, so the survivors are still in the slot they were added to.
  EXPECT_EQ(Place(expected.front()), std::make_pair(0, 25));
  Frames(1, 1.0f);
  std::vector<int> order;
  for (const Fired& run : fired) {
    order.push_back(run.sn);
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(helper.Count(), 0);
}

TEST_F(TimerHelperTest, OneSlotChurnedFarPastItsSizeKeepsTheOrderOfTheRest) {
  // Adding behind and deleting in front, so the slot's array fills up with
  // leading gaps again and again and has to close them or grow.
  std::vector<int> live;
  for (int i = 0; i < 100; ++i) {
    live.push_back(helper.add(500, 0, Record()));
  }
  // Each round adds one timer and deletes one, so 100 stay live while 5,100 pass through the slot.
  for (int i = 0; i < 5'000; ++i) {
    live.push_back(helper.add(500, 0, Record()));
    // Every seventh round deletes from the middle (index 50 of 101), which leaves a gap between
    // live entries instead of at the front.
    const std::size_t victim = i % 7 == 0 ? live.size() / 2 : 0;
    helper.del(live[victim]);
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(victim));
  }
  EXPECT_EQ(Place(live.front()), std::make_pair(0, 25));
  EXPECT_EQ(Place(live.back()), std::make_pair(0, 25));
  Frames(1, 1.0f);
  std::vector<int> order;
  for (const Fired& run : fired) {
    order.push_back(run.sn);
  }
  EXPECT_EQ(order, live);
  EXPECT_EQ(helper.Count(), 0);
}

TEST_F(TimerHelperTest, RaisingHandlerIsLoggedAndEndsWhileTheTickGoesOn) {
  test_support::LogCapture log;
  const std::int32_t failing = helper.add(
      0, 0, Do([](int) -> int { throw std::runtime_error("boom\nstack traceback:\n\tmain.lua:3"); }));
  const std::int32_t after = helper.add(0, 0, Record(20));
  // Must not throw: the engine catches the handler's exception, logs its whole text and goes on to
  // the next timer in the list.
  Steps(1);
  EXPECT_TRUE(log.Contains(framework::LogLevel::Error, "boom\nstack traceback:\n\tmain.lua:3"));
  EXPECT_FALSE(helper.mapSnTimer.contains(failing));
  EXPECT_EQ(fired, (std::vector<Fired>{{1, failing}, {1, after}}));
  EXPECT_EQ(helper.Count(), 1);
  // A result of 20 ms lands one slot past the head, so the second of these steps runs it.
  Steps(2);
  EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimerHelperTest, ReleaseInsideAHandlerStopsTheRunList) {
  // The engine is torn down while it walks its run list. The second due timer must not run, and
  // the returned 100 must not place the first one again.
  helper.add(0, 0, Do([this](int) {
               helper.release();
               return 100;
             }));
  helper.add(0, 0, Record());
  Steps(1);
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(helper.Count(), 0);
  EXPECT_TRUE(helper.wheels.empty());
  EXPECT_TRUE(helper.executeTimers.empty());
  Steps(1);  // a released engine is inert
  EXPECT_THROW(helper.add(0, 0, Record()), std::logic_error);
}

TEST_F(TimerHelperTest, InitInsideAHandlerKeepsTimersAddedAfterIt) {
  // init discards the old timers, including sn 2, which was due in this same tick. The new timer
  // gets sn 3, so numbering goes on across init and an old number cannot refer to the new timer.
  helper.add(0, 0, Do([this](int) {
               helper.init();
               helper.add(0, 0, Record());
               return 100;
             }));
  helper.add(0, 0, Record());
  Steps(1);
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_EQ(helper.Count(), 1);
  Steps(1);
  EXPECT_EQ(fired, (std::vector<Fired>{{1, 1}, {2, 3}}));
}

TEST_F(TimerHelperTest, HugeDelayNeitherWrapsNorIsCut) {
  helper.nowTime = 1'000.0;  // 1,000,000 ms
  const std::int32_t sn = helper.add(kInt32Max, 0, Record());
  // The sum, 2,148,483,647, is above the 32-bit maximum, so the deadline must be 64 bits wide.
  EXPECT_EQ(Live(sn).deadline, 1'000'000 + std::int64_t{kInt32Max});
  EXPECT_EQ(Place(sn).first, 3);
  Steps(300);
  EXPECT_TRUE(fired.empty());
}

TEST_F(TimerHelperTest, ClockKeepsRunningAfterDaysOfFrames) {
  // At 720,000 s neighbouring float values are 62.5 ms apart, so adding 16 ms would round back to
  // the same value.
  helper.nowTime = 200.0 * 3600.0;  // a float clock would no longer move by 16 ms
  helper.add(6'000, 0, Record());
  const int ran = FrameOfFirstRun(1000);
  EXPECT_GE(ran, 375);
  EXPECT_LE(ran, 377);
}

// Clocks a long-running host reaches: a new engine, 3.6 s before the 32-bit
// millisecond range ends (so the timers below cross it), days 25, 50 and 100,
// and a year. Whole seconds, so frames fall on the same milliseconds past the
// start as they do past 0.
struct StartCase {
  const char* name;
  double seconds;
};

class LongRunTest : public TimerHelperTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  void SetUp() override {
    TimerHelperTest::SetUp();
    // Set after init and before the first add, because deadlines are taken from the clock at the
    // time of adding.
    helper.nowTime = GetParam().seconds;
  }

  std::int64_t DeadlineFromStart(std::int32_t sn) const { return Live(sn).deadline - startMsec; }

  // Multiplied as 64-bit integers, since a year in milliseconds does not fit in 32 bits.
  const std::int64_t startMsec = static_cast<std::int64_t>(GetParam().seconds) * 1'000;
};

TEST_P(LongRunTest, DelaysRunInTheFrameThatCompletesTheirStep) {
  for (const std::int32_t delay : {0, 19, 20, 50, 5'119, 5'120, 6'000}) {
    helper.add(delay, 0, Record());
  }
  Frames(400);
  // Serial numbers follow the order of the delays. The frames equal those of a clock starting at
  // 0, so the size of the clock must not shift any step.
  EXPECT_EQ(fired, (std::vector<Fired>{{2, 1}, {2, 2}, {3, 3}, {4, 4}, {321, 5}, {322, 6}, {376, 7}}));
  EXPECT_EQ(helper.Count(), 0);
}

TEST_P(LongRunTest, SixSecondTimerCascadesFromWheelOneIntoWheelZero) {
  const std::int32_t sn = helper.add(6'000, 0, Record());
  EXPECT_EQ(DeadlineFromStart(sn), 6'000);
  EXPECT_EQ(Place(sn), std::make_pair(1, 0));
  Frames(320);
  EXPECT_EQ(Place(sn).first, 1);
  Frames(1);
  EXPECT_EQ(Place(sn), std::make_pair(0, 43));
  EXPECT_TRUE(fired.empty());
}

TEST_P(LongRunTest, CascadeInALongFrameMeasuresFromTheEndOfTheFrame) {
  const std::int32_t sn = helper.add(5'520, 0, Record());
  Steps(255);
  Frames(1, 0.2f);
  EXPECT_EQ(Place(sn), std::make_pair(0, 11));
  EXPECT_EQ(helper.wheels[0]->head, 8);
  EXPECT_TRUE(fired.empty());
}

TEST_P(LongRunTest, RepeatsCountFromTheEndOfTheFrameAndEndAtZeroOrLess) {
  const std::int32_t repeating = helper.add(0, 0, Record(100));
  helper.add(0, 0, Record(0));
  helper.add(0, 0, Record(-5));
  Frames(2);  // all run at 32 ms
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_EQ(helper.Count(), 1);
  EXPECT_EQ(DeadlineFromStart(repeating), 132);
  // 100 ms is five slots past the head, so five steps bring the head to that slot and the sixth
  // runs it.
  Steps(5);
  EXPECT_EQ(fired.size(), 3u);
  Steps(1);  // the sixth step after the tick that ran it
  EXPECT_EQ(fired.back(), (Fired{8, repeating}));
}

TEST_P(LongRunTest, DeletedTimersNeverRun) {
  const std::int32_t soon = helper.add(100, 0, Record());
  const std::int32_t cascading = helper.add(6'000, 0, Record());
  const std::int32_t kept = helper.add(50, 0, Record());
  Frames(1);
  helper.del(soon);
  // This timer waits on wheel 1, so the 400 frames that follow also check that the cascade does
  // not bring it back.
  helper.del(cascading);
  helper.del(soon);
  EXPECT_EQ(helper.Count(), 1);
  Frames(400);
  EXPECT_EQ(fired, (std::vector<Fired>{{4, kept}}));
  EXPECT_EQ(helper.Count(), 0);
}

TEST_P(LongRunTest, OneSecondFrameRunsItsDueTimersInStepOrder) {
  for (int step = 50; step >= 1; --step) {
    helper.add((step - 1) * 20, 0, Record());
  }
  helper.add(1'000, 0, Record());  // the 51st step
  Frames(1, 1.0f);
  ASSERT_EQ(fired.size(), 50u);
  for (std::size_t i = 0; i < fired.size(); ++i) {
    EXPECT_EQ(fired[i].sn, 50 - static_cast<int>(i));
  }
  EXPECT_EQ(helper.Count(), 1);
}

TEST_P(LongRunTest, TimersAddedByAHandlerWaitForTheNextTick) {
  helper.add(0, 0, Do([this](int) {
               helper.add(0, 0, Record());
               return 1;
             }));
  Frames(1, 1.0f);
  EXPECT_EQ(fired.size(), 1u);
  Steps(1);
  EXPECT_EQ(fired.size(), 3u);
}

// Repeating timers on every wheel, a one-shot and a deletion, for 48 minutes
// of 16 ms frames with a half-second frame now and then: the runs match a new
// engine's run for run.
TEST_P(LongRunTest, RunsLikeANewEngineForMostOfAnHour) {
  const auto schedule = [](TimerHelper& engine) {
    std::vector<Fired> runs;
    int at = 0;
    // The handlers refer to runs and at, which are local to this function, so the engine must not
    // be ticked again after the function returns.
    const auto record = [&](int result) {
      return TimerHelper::Handler::Make([&runs, &at, result](int sn) {
        runs.push_back({at, sn});
        return result;
      });
    };
    const std::int32_t often = engine.add(100, 0, record(100));
    engine.add(6'000, 0, record(6'000));
    engine.add(1'400'000, 0, record(1'400'000));
    engine.add(700'000, 0, record(0));
    // The frames add up to 174,825 * 16 ms + 175 * 500 ms, about 2,885 s, enough for the 1,400 s
    // timer to run twice.
    for (at = 1; at <= 175'000; ++at) {
      engine.tick(at % 1'000 == 0 ? 0.5f : kFrame16);
      if (at == 100'000) {
        engine.del(often);
      }
    }
    return runs;
  };
  TimerHelper fresh;
  fresh.init();
  const std::vector<Fired> expected = schedule(fresh);
  EXPECT_EQ(std::count_if(expected.begin(), expected.end(), [](const Fired& run) { return run.sn == 3; }), 2);
  // Serial numbers are compared too, so both engines must start numbering afresh; adding a timer
  // to helper first would break the match.
  EXPECT_EQ(schedule(helper), expected);
  // The 100 ms timer was deleted and the one-shot ended, which leaves the 6 s and 1,400 s repeats.
  EXPECT_EQ(helper.Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, LongRunTest,
    ::testing::Values(StartCase{"New", 0.0}, StartCase{"BelowTheInt32Limit", 2'147'480.0},
                      StartCase{"Day25", 25 * 86'400.0}, StartCase{"Day50", 50 * 86'400.0},
                      StartCase{"Day100", 100 * 86'400.0}, StartCase{"Year", 365 * 86'400.0}),
    [](const ::testing::TestParamInfo<StartCase>& param_info) { return param_info.param.name; });

TEST_F(TimerHelperTest, HugeFrameEndsAndRunsEveryDueTimer) {
  helper.add(0, 0, Record());
  helper.add(6'000, 0, Record());
  helper.add(kInt32Max, 0, Record());
  Frames(1, 1.0e6f);  // repeated single-precision subtraction would never end
  // One million seconds is 1,000,000,000 ms, still short of the third timer's 2,147,483,647 ms.
  EXPECT_EQ(fired.size(), 2u);
  // Close to the largest finite float, so the engine has to cope with a clock far outside the
  // range of 64-bit milliseconds.
  Frames(1, 3.0e38f);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_GE(helper.pileSecs, 0.0f);
  EXPECT_LT(helper.pileSecs, helper.jiffies_sec);
}

TEST_F(TimerHelperTest, BadInputRaisesClearErrors) {
  EXPECT_THROW(helper.add(0, 0, nullptr), std::invalid_argument);
  // A refused add uses up no serial number.
  EXPECT_EQ(helper.nextSn, 0);
  EXPECT_THROW(helper.tick(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
  EXPECT_THROW(helper.tick(std::numeric_limits<float>::infinity()), std::invalid_argument);
  // Rejected frame times must be caught before they reach the clock, since adding NaN or infinity
  // would spoil it for good.
  EXPECT_EQ(helper.nowTime, 0.0);
  TimerHelper fresh;
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_THROW(fresh.add(0, 0, Record()), std::logic_error);
}

}  // namespace
}  // namespace brem_test
