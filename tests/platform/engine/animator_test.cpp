// Animators: states by name hash, normalised time, transitions on parameters
// and exit times, Play and cross-fades, and the triggers selectables fire.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/animator.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;
using Mode = AnimatorConditionMode;

// Idle (2 s, looping) and Walk while Speed is above 0.1; Attack (1 s) from
// any state on its trigger, cross-fading for 0.25 s, back to Idle at its end.
std::shared_ptr<RuntimeAnimatorController> Fighter() {
  // A state lists its name, length in seconds, speed and whether it loops; Attack leaves the last
  // two at their defaults. After the states come the default state's name and the transitions,
  // which are filled in below.
  AnimatorControllerLayer base{
      "Base", {{"Idle", 2.0f, 1.0f, true}, {"Walk", 1.0f, 2.0f, true}, {"Attack", 1.0f}}, "Idle", {}};
  // Each entry gives source, target, conditions, exit time and fade length. An empty source
  // matches any state. Attack to Idle has no condition, so its exit time of 1.0, one full play, is
  // all that releases it.
  base.transitions = {
      {"Idle", "Walk", {{Mode::Greater, "Speed", 0.1f}}, std::nullopt, 0.0f},
      {"Walk", "Idle", {{Mode::Less, "Speed", 0.1f}}, std::nullopt, 0.0f},
      {"", "Attack", {{Mode::If, "Attack", 0.0f}}, std::nullopt, 0.25f},
      {"Attack", "Idle", {}, 1.0f, 0.0f},
  };
  // No default state is named here, so the layer has to start in its first one, Blink.
  AnimatorControllerLayer face{"Face", {{"Blink", 0.5f}}, "", {}};
  return std::make_shared<RuntimeAnimatorController>(
      "Fighter", std::vector{base, face},
      std::vector<AnimatorControllerParameter>{{"Speed", AnimatorControllerParameterType::Float},
                                               {"Attack", AnimatorControllerParameterType::Trigger}});
}

// Gives each test a world with one animator that runs the Fighter controller. Members are built
// from the top down and destroyed in reverse, so the settings guard outlives the world, and the
// world outlives the animator reference into it.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() { animator.SetController(Fighter()); }

  AnimatorStateInfo Current() const { return animator.GetCurrentAnimatorStateInfo(0); }

  test_support::ScopedProcessSettings settings;
  World world;
  Animator& animator = world.CreateGameObject("Hero").AddComponent<Animator>();
};

TEST(AnimatorHash, IsTheCrc32OfTheName) {
  EXPECT_EQ(Animator::StringToHash(""), 0);
  // 0xCBF43926 is the standard CRC-32 check value for these nine digits. It does not fit a
  // positive int, so the signed hash is negative and the cast is needed.
  EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<int>(0xCBF43926u));
  EXPECT_EQ(Animator::StringToHash("Idle"), Animator::StringToHash(std::string("Idle")));
}

TEST_F(AnimatorTest, LayersStartInTheirDefaultStatesAndTimeIsNormalised) {
  EXPECT_EQ(animator.LayerCount(), 2);
  EXPECT_EQ(animator.GetLayerIndex("Face"), 1);
  EXPECT_EQ(animator.GetLayerName(1), "Face");
  EXPECT_EQ(animator.GetLayerIndex("None"), -1);
  EXPECT_TRUE(animator.HasState(0, Animator::StringToHash("Walk")));
  EXPECT_FALSE(animator.HasState(1, Animator::StringToHash("Walk")));
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).shortNameHash, Animator::StringToHash("Blink"));
  // Two steps of 0.5 s make 1 s: half of the 2 s Idle, but two full lengths of the 0.5 s Blink.
  world.Step(0.5f);
  world.Step(0.5f);
  EXPECT_EQ(Current().shortNameHash, Animator::StringToHash("Idle"));
  EXPECT_EQ(Current().fullPathHash, Animator::StringToHash("Base.Idle"));
  EXPECT_TRUE(Current().IsName("Base.Idle"));
  EXPECT_TRUE(Current().IsName("Idle"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(1).normalizedTime,
                  2.0f);  // a clamped state goes on counting
  // At half speed the next 2 s count as 1 s, which takes Idle from 0.5 to 1.0.
  animator.SetSpeed(0.5f);
  world.Step(2.0f);
  EXPECT_FLOAT_EQ(Current().normalizedTime, 1.0f);
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(2), std::out_of_range);
}

TEST_F(AnimatorTest, TransitionsFollowParametersTriggersAndExitTimes) {
  struct Case {
    const char* what;
    float step;
    const char* state;
    float normalized;
    bool in_transition;
  };
  animator.SetFloat("Speed", 1.0f);
  // The update that takes a transition enters Walk at time zero and does not spend its own 0.25 s
  // there. The next one adds 0.25 s at speed 2 over a length of 1 s, giving 0.5.
  const Case walking[] = {
      {"the condition is met in the first update", 0.25f, "Walk", 0.0f, false},
      {"the walk plays at twice its speed", 0.25f, "Walk", 0.5f, false},
  };
  for (const Case& c : walking) {
    SCOPED_TRACE(c.what);
    world.Step(c.step);
    EXPECT_TRUE(Current().IsName(c.state));
    EXPECT_FLOAT_EQ(Current().normalizedTime, c.normalized);
    EXPECT_EQ(animator.IsInTransition(0), c.in_transition);
  }
  // The trigger is used up as soon as the fade starts, yet until the fade ends the current state
  // is still Walk and Attack is only the next one.
  animator.SetTrigger("Attack");
  world.Step(0.1f);
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_FALSE(animator.GetBool("Attack"));  // consumed
  EXPECT_TRUE(Current().IsName("Walk"));
  EXPECT_TRUE(animator.GetNextAnimatorStateInfo(0).IsName("Attack"));
  // This step fills the 0.25 s fade. Attack's own time also runs during the fade, so it becomes
  // current at 0.25 and not at 0.
  world.Step(0.25f);
  EXPECT_FALSE(animator.IsInTransition(0));
  EXPECT_TRUE(Current().IsName("Attack"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.25f);
  // A hash of zero is how the absence of a next state shows.
  EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).shortNameHash, 0);
  world.Step(0.75f);  // the exit time: back to Idle, which Speed then leaves for Walk a frame later
  EXPECT_TRUE(Current().IsName("Idle"));
  // An update takes one transition here, so the way on to Walk needs another frame, though a frame
  // of no length will do.
  world.Step(0.0f);
  EXPECT_TRUE(Current().IsName("Walk"));
}

TEST_F(AnimatorTest, PlayAndCrossFadeActAtOnce) {
  world.Step(1.0f);
  // Without a time argument, playing the state that is already current does not restart it: 1 s
  // into the 2 s Idle stays 0.5. A different state, like Walk below, starts at 0.
  animator.Play("Idle");
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);  // the current state keeps its time
  animator.Play("Attack", -1, 0.5f);
  EXPECT_TRUE(Current().IsName("Attack"));
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);
  animator.Play("Walk");
  EXPECT_FLOAT_EQ(Current().normalizedTime, 0.0f);
  animator.CrossFadeInFixedTime(Animator::StringToHash("Idle"), 0.5f);
  EXPECT_TRUE(animator.IsInTransition(0));
  ReportCapture reports;
  // An unknown state and an unknown parameter give one warning each and leave the running
  // cross-fade alone.
  animator.Play("Nowhere");
  animator.SetTrigger("Nothing");
  EXPECT_TRUE(animator.IsInTransition(0));
  EXPECT_EQ(reports.Count(Severity::Warning), 2u);
}

TEST_F(AnimatorTest, SelectablesFireTheirStatesTriggers) {
  AnimatorControllerLayer layer{"Base", {{"Normal"}, {"Highlighted"}, {"Pressed"}}, "", {}};
  // Transitions are listed with Normal last. If an earlier trigger were still set beside Normal's,
  // its transition would come first and the last expectation of this test would fail.
  for (const char* state : {"Pressed", "Highlighted", "Normal"}) {  // a stale trigger would win
    layer.transitions.push_back({"", state, {{Mode::If, state, 0.0f}}, std::nullopt, 0.0f});
  }
  std::vector<AnimatorControllerParameter> triggers;
  for (const char* state : {"Normal", "Highlighted", "Pressed"}) {
    triggers.push_back({state, AnimatorControllerParameterType::Trigger});
  }
  // Takes the place of the Fighter controller that the fixture installed.
  animator.SetController(std::make_shared<RuntimeAnimatorController>("Button", std::vector{layer}, triggers));
  auto& button = animator.GetGameObject().AddComponent<Button>();
  button.SetTransition(SelectableTransition::Animation);
  ReportCapture reports;
  PointerEventData pointer;
  button.OnPointerEnter(pointer);
  world.Step(0.1f);
  EXPECT_TRUE(Current().IsName("Highlighted"));
  // No frame runs between these three calls, so the animator has used up none of their triggers;
  // the button itself has to clear the former one each time.
  button.OnPointerDown(pointer);
  button.OnPointerUp(pointer);
  button.OnPointerExit(pointer);  // pressed, highlighted, normal: only the last trigger stays set
  world.Step(0.1f);
  EXPECT_TRUE(Current().IsName("Normal"));
  EXPECT_EQ(reports.Count(Severity::Warning), 0u);  // Selected and Disabled are not in this controller
}

}  // namespace
}  // namespace engine_test
