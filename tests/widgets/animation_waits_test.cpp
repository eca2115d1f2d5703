// Animation waits polled against a running animator: a missing state, a wait
// begun during another state, looping and restarted states, re-arming.

#include "widgets/animation_waits.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/script_host.hpp"
#include "widgets/lua_exports.hpp"

namespace brem_test {
namespace {

using namespace engine;
using Brem::WaitForAnimationDone;
using Brem::WaitForAnimatorState;

// Intro (1 s) then Loop (2 s, looping) on the base layer; Hit (0.5 s) on a
// second layer, reached only by Play.
std::shared_ptr<RuntimeAnimatorController> Controller() {
  AnimatorControllerLayer base{"Base", {{"Intro", 1.0f}, {"Loop", 2.0f, 1.0f, true}}, "Intro", {}};
  // With no conditions, an exit time of 1 and a duration of 0, Intro runs its full second and then
  // hands over to Loop at once. The counts of 10 frames in the tests below rest on this.
  base.transitions = {{"Intro", "Loop", {}, 1.0f, 0.0f}};
  AnimatorControllerLayer top{"Top", {{"Rest", 1.0f, 1.0f, true}, {"Hit", 0.5f}}, "Rest", {}};
  return std::make_shared<RuntimeAnimatorController>("Waits", std::vector{base, top},
                                                     std::vector<AnimatorControllerParameter>{});
}

class AnimationWaitTest : public testing::Test {
 protected:
  // Runs after the members are built. Setting the controller puts each layer in its default state,
  // so a test starts with Intro on layer 0 and Rest on layer 1.
  AnimationWaitTest() { animator.SetController(Controller()); }

  // Frames of 0.1 s until the wait lets go; -1 when it still waits after 100.
  template <class Wait>
  int FramesUntilDone(Wait& wait) {
    // The poll comes before the advance, so the result is the number of 0.1 s advances made before
    // the wait ended: 0 means the very first poll ended it.
    for (int frame = 0; frame < 100; ++frame) {
      if (!wait.MoveNext()) {
        return frame;
      }
      // Only the animator is advanced here. The world is not stepped, so animation time moves just
      // as far as the tests say.
      animator.Advance(0.1f);
    }
    return -1;
  }

  test_support::ScopedProcessSettings settings;
  World world;
  // The initialiser uses the world, so this member has to stay declared after it.
  Animator& animator = world.CreateGameObject("Hero").AddComponent<Animator>();
};

TEST_F(AnimationWaitTest, UnusableAnimatorsEndBothWaitsAtOnce) {
  Animator& bare = world.CreateGameObject("Bare").AddComponent<Animator>();
  struct Case {
    const char* what;
    Animator* animator;
    std::string state;
    int layer;
  };
  // Each row breaks one thing and keeps the rest plausible. Hit does exist, but on layer 1 and not
  // on layer 0; layer 7 is past the two layers of the controller.
  const std::vector<Case> cases = {
      {"no animator", nullptr, "Intro", 0},
      {"no controller", &bare, "Intro", 0},
      {"a state the layer lacks", &animator, "Hit", 0},
      {"a layer out of range", &animator, "Intro", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WaitForAnimatorState state(c.animator, c.state, c.layer);
    WaitForAnimationDone done(c.animator, c.state, c.layer);
    EXPECT_FALSE(state.MoveNext());
    EXPECT_FALSE(done.MoveNext());
  }
  // The animator is still in Intro. Enabled, it would keep both of these waits going, so the two
  // false results come from the disabled state alone.
  animator.SetEnabled(false);
  EXPECT_FALSE(WaitForAnimatorState(&animator, "Loop").MoveNext());
  EXPECT_FALSE(WaitForAnimationDone(&animator, "Intro").MoveNext());
}

TEST_F(AnimationWaitTest, ADestroyedAnimatorEndsTheWait) {
  WaitForAnimatorState wait(&animator, "Loop");
  // Shows that the wait was really pending, so the false below is caused by the destruction and
  // not by a wait that had already ended.
  EXPECT_TRUE(wait.MoveNext());
  world.DestroyImmediate(animator);
  EXPECT_FALSE(wait.MoveNext());
}

TEST_F(AnimationWaitTest, StateWaitEndsWhenTheLayerShowsTheState) {
  WaitForAnimatorState wait(&animator, "Loop");
  EXPECT_EQ(FramesUntilDone(wait), 10);
  // Loop is showing by now, so a wait built from the hash ends on its first poll, and Current
  // still gives the hash it was built with.
  WaitForAnimatorState hash(&animator, Animator::StringToHash("Loop"), 0);
  EXPECT_EQ(hash.Current(), Animator::StringToHash("Loop"));
  EXPECT_FALSE(hash.MoveNext());
}

TEST_F(AnimationWaitTest, StateWaitKeepsWaitingDuringATransition) {
  // During the half-second blend towards Loop the layer has not left Intro yet. A wait that
  // compared only the current state would end here; being in a transition has to hold it back.
  animator.CrossFadeInFixedTime(Animator::StringToHash("Loop"), 0.5f, 0);
  ASSERT_TRUE(animator.IsInTransition(0));
  WaitForAnimatorState wait(&animator, "Intro");
  EXPECT_TRUE(wait.MoveNext());
}

TEST_F(AnimationWaitTest, DoneWaitStartedDuringAnotherStateWaitsForTheStateThenOnePlay) {
  // Layer 1 rests in Rest, so the wait is armed before its state has begun. Being in another state
  // at this point means "not started yet" and not "finished".
  WaitForAnimationDone wait(&animator, "Hit", 1);
  EXPECT_TRUE(wait.MoveNext());
  EXPECT_FALSE(wait.animationStarted);
  // Time spent in Rest must not count towards Hit: after these 0.3 s the full five frames of Hit
  // are still needed.
  animator.Advance(0.3f);
  EXPECT_TRUE(wait.MoveNext());
  animator.Play("Hit", 1, 0.0f);
  // Hit lasts 0.5 s: five frames of 0.1 s reach normalised time 1.
  EXPECT_EQ(FramesUntilDone(wait), 5);
  EXPECT_TRUE(wait.animationStarted);
}

TEST_F(AnimationWaitTest, LoopingStateEndsAtOnePlayOrWhenItJumpsBack) {
  animator.Play("Loop", 0, 0.0f);
  WaitForAnimationDone full(&animator, "Loop");
  // Loop lasts 2 s, so 20 frames of 0.1 s make one play. The wait ends there although the state
  // itself goes on looping.
  EXPECT_EQ(FramesUntilDone(full), 20);

  animator.Play("Loop", 0, 0.0f);
  WaitForAnimationDone restarted(&animator, "Loop");
  animator.Advance(0.6f);
  // This poll is needed: it stores the normalised time 0.6 / 2 = 0.3. The Play below jumps to 0.1,
  // which is earlier than the stored time and so ends the wait.
  EXPECT_TRUE(restarted.MoveNext());
  animator.Play("Loop", 0, 0.1f);
  EXPECT_FALSE(restarted.MoveNext());
}

TEST_F(AnimationWaitTest, DoneWaitEndsWhenTheStateIsLeft) {
  WaitForAnimationDone wait(&animator, "Rest", 1);
  // The first poll finds Rest showing and marks the wait as started. From then on another state on
  // the layer means that the animation was left, which ends the wait.
  EXPECT_TRUE(wait.MoveNext());
  animator.Play("Hit", 1, 0.0f);
  EXPECT_FALSE(wait.MoveNext());
}

TEST_F(AnimationWaitTest, InitKeepsTheStartedFlagAndTheLastTime) {
  WaitForAnimationDone wait(&animator, "Intro");
  EXPECT_EQ(FramesUntilDone(wait), 10);
  // An assertion, because the rest of the test means nothing unless the first run has left its
  // flag and last time behind.
  ASSERT_TRUE(wait.animationStarted);
  const float last = wait.lastTime;
  // Re-armed for the base layer's Loop, now playing at its start: the state
  // check of the first poll is skipped, and the kept last time (0.9 of Intro)
  // is later than Loop's, which reads as a restart.
  wait.Init(&animator, "Loop");
  EXPECT_TRUE(wait.animationStarted);
  EXPECT_EQ(wait.lastTime, last);
  EXPECT_EQ(wait.Current(), Animator::StringToHash("Loop"));
  EXPECT_FALSE(wait.MoveNext());
}

TEST_F(AnimationWaitTest, EnumeratorsYieldTheHashUntilTheWaitEndsForGood) {
  auto wait = std::make_shared<WaitForAnimatorState>(&animator, "Loop");
  auto steps = wait->GetEnumerator();
  wait.reset();  // the enumerator keeps a shared wait alive
  int yielded = 0;
  while (steps.MoveNext()) {
    EXPECT_EQ(steps.Current(), Animator::StringToHash("Loop"));
    ++yielded;
    animator.Advance(0.1f);
  }
  // One hash is yielded per failed poll, at 0.0 s to 0.9 s; the poll after the tenth advance finds
  // Loop and yields nothing.
  EXPECT_EQ(yielded, 10);
  // Back in Intro, a new wait for Loop would go on waiting. A finished enumerator stays finished
  // and cannot be rewound.
  animator.Play("Intro", 0, 0.0f);
  EXPECT_FALSE(steps.MoveNext());
  EXPECT_THROW(steps.Reset(), std::logic_error);
}

TEST(AnimationWaitExports, ScriptsBuildPollAndReArmWaits) {
  test_support::ScopedProcessSettings settings;
  World world;
  Animator& animator = world.CreateGameObject("Hero").AddComponent<Animator>();
  animator.SetController(Controller());
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  host.Env().SetGlobal("hero", &animator);
  // The byHash wait is built for layer 1, and Init then names no layer. Intro exists on layer 0
  // only, so the true result of its MoveNext shows that Init went back to the base layer. The nil
  // animator ends its wait at the first poll.
  EXPECT_TRUE(host.Eval<bool>(R"lua(
    local byName = Brem.WaitForAnimatorState(hero, "Loop")
    local byHash = Brem.WaitForAnimationDone(hero, Engine.Animator.StringToHash("Hit"), 1)
    local missing = Brem.WaitForAnimatorState(nil, "Loop")
    local steps = byName:GetEnumerator()
    byHash:Init(hero, "Intro")
    byHash:Reset()
    return byName:MoveNext() and steps:MoveNext() and steps.Current == byName.Current
      and byHash.Current == Engine.Animator.StringToHash("Intro") and byHash:MoveNext()
      and not missing:MoveNext())lua"));
}

}  // namespace
}  // namespace brem_test
