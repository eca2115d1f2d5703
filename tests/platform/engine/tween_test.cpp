// Tweens: timing and eases, kill versus complete, chaining from a completion
// callback, scaled and unscaled time, and the phase they move in.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/engine/tween.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Members are destroyed in reverse order, so the world and its tweens go before the process
// settings are restored.
class TweenTest : public ::testing::Test {
 protected:
  // The getter and setter hold a reference to the caller's float, so that variable has to outlive
  // every step in which the tween is still active.
  std::shared_ptr<Tween> Move(float& value, float end, float duration) {
    return Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
  }

  test_support::ScopedProcessSettings settings;
  World world;
};

TEST_F(TweenTest, AValueReachesItsEndOverTheDurationAndCompletesOnce) {
  float value = 2.0f;
  int updates = 0;
  int completions = 0;
  auto tween = Move(value, 10.0f, 1.0f);
  tween->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
  // The way from 2 to 10 is 8, so each quarter second adds 2. The fifth step comes after the end
  // and must change nothing, hence four updates and a single completion.
  const float expected[] = {4.0f, 6.0f, 8.0f, 10.0f, 10.0f};
  for (float each : expected) {
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(value, each);
  }
  EXPECT_EQ(updates, 4);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(tween->IsActive());
  EXPECT_TRUE(tween->IsComplete());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
  float value = 0.0f;
  auto tween = Move(value, 1.0f, 1.0f);
  EXPECT_EQ(tween->GetEase(), Ease::OutQuad);
  world.Step(0.5f);
  // OutQuad at half time is 1 - (1 - 0.5)^2 = 0.75, where a linear ease would give 0.5.
  EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST(EaseTest, EveryEaseStartsAt0AndEndsAt1) {
  // The loop runs over the numeric values from 0 through InOutBack, so an ease added after
  // InOutBack is not covered until this bound moves.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) {
    auto ease = static_cast<Ease>(i);
    EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-6f) << EaseName(ease);
    EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-6f) << EaseName(ease);
    EXPECT_NEAR(EaseValue(ease, -3.0f), 0.0f, 1e-6f) << EaseName(ease) << " clamps below";
    EXPECT_NEAR(EaseValue(ease, 7.0f), 1.0f, 1e-6f) << EaseName(ease) << " clamps above";
    EXPECT_EQ(ParseEase(EaseName(ease)), ease);
  }
  EXPECT_EQ(ParseEase("Bouncy"), std::nullopt);
}

TEST(EaseTest, HalfwayValues) {
  struct Case {
    Ease ease;
    float half;
  };
  // The values come from the curves at t = 0.5: InCubic is 0.5^3 = 0.125 and OutCubic its mirror,
  // 1 - 0.125 = 0.875. The InOut curves are symmetric and cross the middle at 0.5.
  for (Case c : {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
                 Case{Ease::InOutQuad, 0.5f}, Case{Ease::InCubic, 0.125f}, Case{Ease::OutCubic, 0.875f},
                 Case{Ease::InOutSine, 0.5f}, Case{Ease::InOutBack, 0.5f}}) {
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f) << EaseName(c.ease);
  }
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f) << "back eases overshoot";
}

// Each case ends a linear 0..10 tween at half time, when the value is 5. Ending without completion
// leaves 5 and no callback; ending with completion sets 10 and calls back once.
TEST_F(TweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
  struct Case {
    const char* what;
    void (*finish)(Tween& tween, const void* target);
    float value;
    int completions;
  };
  const Case cases[] = {
      {"Kill()", [](Tween& t, const void*) { t.Kill(); }, 5.0f, 0},
      {"Kill(true)", [](Tween& t, const void*) { t.Kill(true); }, 10.0f, 1},
      {"Complete()", [](Tween& t, const void*) { t.Complete(); }, 10.0f, 1},
      {"Tweens::Kill(target)", [](Tween&, const void* target) { Tweens::Kill(target); }, 5.0f, 0},
      {"Tweens::Kill(target, true)", [](Tween&, const void* target) { Tweens::Kill(target, true); }, 10.0f, 1},
      {"Tweens::KillAll()", [](Tween&, const void*) { Tweens::KillAll(); }, 5.0f, 0},
  };
  for (const Case& c : cases) {
    float value = 0.0f;
    int completions = 0;
    // Only the address of this int matters: it is the identity by which the static Kill finds the
    // tween.
    int target = 0;
    auto tween = Move(value, 10.0f, 1.0f);
    tween->SetEase(Ease::Linear).SetTarget(&target).OnComplete([&] { ++completions; });
    world.Step(0.5f);
    c.finish(*tween, &target);
    EXPECT_FALSE(tween->IsActive()) << c.what << ": the handle reads dead";
    // The handle is still held here, so a second kill with completion is possible. It must have no
    // effect, or the cases that expect 5 would jump to 10.
    tween->Kill(true);
    world.Step(0.25f);
    EXPECT_FLOAT_EQ(value, c.value) << c.what;
    EXPECT_EQ(completions, c.completions) << c.what << ": a dead tween does nothing more";
  }
}

TEST_F(TweenTest, KillingATargetLeavesOtherTargetsMoving) {
  float a = 0.0f;
  float b = 0.0f;
  int first = 0;
  int second = 0;
  Move(a, 1.0f, 1.0f)->SetTarget(&first);
  Move(a, 2.0f, 1.0f)->SetTarget(&first);
  Move(b, 1.0f, 1.0f)->SetTarget(&second).SetEase(Ease::Linear);
  float c = 0.0f;
  Move(c, 1.0f, 1.0f)->SetEase(Ease::Linear);
  // The tween on c has no target, yet a null target must not match it. The calls return how many
  // tweens they killed: two for the first target, then none, as those are gone.
  EXPECT_EQ(Tweens::Kill(nullptr), 0) << "no target (a script's nil) names no tween";
  EXPECT_EQ(Tweens::Kill(&first), 2);
  EXPECT_EQ(Tweens::Kill(&first), 0);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(a, 0.0f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST_F(TweenTest, ACompletionCallbackMayStartANewTweenOnTheSameTarget) {
  float value = 0.0f;
  int target = 0;
  std::shared_ptr<Tween> back;
  // The callback starts its tween while the world is still stepping the others, so the list of
  // active tweens must bear being added to at that moment.
  Move(value, 1.0f, 0.5f)->SetEase(Ease::Linear).SetTarget(&target).OnComplete([&] {
    back = Move(value, 0.0f, 0.5f);
    back->SetEase(Ease::Linear).SetTarget(&target);
  });
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(value, 1.0f);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->IsActive());
  EXPECT_FLOAT_EQ(back->Elapsed(), 0.0f) << "the new tween moves from the next frame";
  world.Step(0.25f);
  // The second tween read its start value, 1, when the first had finished; half of its 0.5 s
  // brings it midway to 0.
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_EQ(Tweens::Kill(&target), 1) << "only the new one is left";
}

TEST_F(TweenTest, AtTimeScale0AScaledTweenStandsAndAnUnscaledOneMoves) {
  float scaled = 0.0f;
  float unscaled = 0.0f;
  Move(scaled, 1.0f, 1.0f)->SetEase(Ease::Linear);
  Move(unscaled, 1.0f, 1.0f)->SetEase(Ease::Linear).SetUnscaledTime(true);
  world.SetTimeScale(0.0f);
  world.Step(0.25f);
  world.Step(0.25f);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
  // From here a step of 0.25 s counts as 0.5 s for the scaled tween, while the unscaled one goes
  // on from 0.5 by 0.25.
  world.SetTimeScale(2.0f);
  world.Step(0.25f);
  EXPECT_FLOAT_EQ(scaled, 0.5f);
  EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

// Reads the tweened value in its Update.
struct Reader final : Component {
  // Not owned, and read without a null check, so it must be set before the first step.
  const float* value = nullptr;
  std::vector<float> seen;
  void Update() override { seen.push_back(*value); }
};

TEST_F(TweenTest, TweensMoveAtTheFrameStartBeforeUpdates) {
  float value = 0.0f;
  auto& reader = world.CreateGameObject("Reader").AddComponent<Reader>();
  reader.value = &value;
  Move(value, 1.0f, 1.0f)->SetEase(Ease::Linear);
  world.Step(0.5f);
  world.Step(0.25f);
  // Had the updates run first, the reader would have seen 0 and 0.5, one frame behind.
  EXPECT_EQ(reader.seen, (std::vector<float>{0.5f, 0.75f}));
}

TEST_F(TweenTest, VectorsAndColoursMoveFromWhereTheyAreRead) {
  Vector3 position{1, 0, 0};
  Color color = Color::Black();
  Tweens::To([&] { return position; }, [&](Vector3 v) { position = v; }, Vector3(3, 2, 0), 1.0f)
      ->SetEase(Ease::Linear);
  Tweens::To([&] { return color; }, [&](Color c) { color = c; }, Color::White(), 1.0f)->SetEase(Ease::Linear);
  world.Step(0.5f);
  EXPECT_EQ(position, Vector3(2, 1, 0));
  // Black and white both have an alpha of 1, so the alpha stays at 1 while the other channels
  // reach one half.
  EXPECT_EQ(color, Color(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST_F(TweenTest, AFailingSetterIsReportedAndKillsOnlyItsTween) {
  ReportCapture reports;
  float value = 0.0f;
  auto failing = Tweens::To([] { return 0.0f; }, [](float) { throw std::runtime_error("gone"); }, 1.0f, 1.0f);
  // This one is created after the failing tween and must still move in the same step, which shows
  // that the exception did not cut the step short.
  auto fine = Move(value, 1.0f, 1.0f);
  world.Step(0.25f);
  EXPECT_FALSE(failing->IsActive());
  EXPECT_TRUE(fine->IsActive());
  EXPECT_TRUE(reports.Contains(Severity::Error, "gone"));
  EXPECT_GT(value, 0.0f);
}

TEST_F(TweenTest, AZeroDurationEndsAtTheFirstStep) {
  // Negative, NaN and infinite durations are treated like zero. The step itself has no length, so
  // the end is reached without any time passing.
  for (float duration : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
    float value = 0.0f;
    auto tween = Move(value, 4.0f, duration);
    world.Step(0.0f);
    EXPECT_FLOAT_EQ(value, 4.0f) << duration;
    EXPECT_FALSE(tween->IsActive()) << duration;
  }
}

TEST_F(TweenTest, ATweenKilledOrCompletedInItsOwnCallbacksEndsOnce) {
  struct Case {
    const char* what;
    bool in_update;  // else in the completion callback
    bool complete;
    float value;  // after a step of 0.5 s of a linear 0..10 over 1 s
    int completions;
  };
  // With in_update the tween lasts 1 s and is ended halfway, at 5, by its update callback.
  // Otherwise it lasts 0.5 s, so the first step finishes it at 10 and the completion callback then
  // ends it again, which must not count a second completion.
  for (Case c : {Case{"killed by its update", true, false, 5.0f, 0},
                 Case{"completed by its update", true, true, 10.0f, 1},
                 Case{"killed by its completion", false, false, 10.0f, 1},
                 Case{"completed by its completion", false, true, 10.0f, 1}}) {
    float value = 0.0f;
    int completions = 0;
    std::shared_ptr<Tween> tween = Move(value, 10.0f, c.in_update ? 1.0f : 0.5f);
    // A plain pointer, because a shared one captured in the tween's own callbacks would make the
    // tween own itself. The local handle keeps it alive through both steps.
    Tween* self = tween.get();
    tween->SetEase(Ease::Linear).OnComplete([&completions, self, c] {
      ++completions;
      if (!c.in_update) {
        self->Kill(c.complete);
      }
    });
    if (c.in_update) {
      tween->OnUpdate([self, c] { self->Kill(c.complete); });
    }
    world.Step(0.5f);
    world.Step(0.5f);
    EXPECT_FLOAT_EQ(value, c.value) << c.what;
    EXPECT_EQ(completions, c.completions) << c.what;
    EXPECT_FALSE(tween->IsActive()) << c.what;
  }
}

// This test does without the fixture, since it begins with no world at all: creating a tween then
// throws, while KillAll merely finds none.
TEST(TweenWorldTest, TweensNeedAWorldAndEndWithIt) {
  float value = 0.0f;
  auto make = [&] { return Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f); };
  EXPECT_THROW(make(), std::logic_error);
  EXPECT_EQ(Tweens::KillAll(), 0);
  test_support::ScopedProcessSettings settings;
  std::weak_ptr<Tween> left;
  {
    World world;
    // This handle is declared after the world and so released before it. That leaves the world's
    // side as the last owner, and the weak pointer can show that its end frees the tween.
    auto tween = make();
    left = tween;
    EXPECT_EQ(Tweens::ActiveCount(), 1);
  }
  EXPECT_TRUE(left.expired()) << "the world took its tweens with it";
  World next;
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine_test
