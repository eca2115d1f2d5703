// The button behaviours under the event system: the scale button's shrink
// and revert, the re-applied transition, the common button's alpha and its
// events, and the grey switch's material copy.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/event_system.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/material.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "widgets/common_button.hpp"
#include "widgets/scale_button.hpp"
#include "widgets/stylized_button.hpp"
#include "widgets/ui_gray_switch.hpp"

namespace brem_test {
namespace {

using engine::Input;
using engine::Vector2;
using engine::Vector3;

// At 0.05 s a step, the frame counts below turn into times: 4 frames are 0.2 s and 7 are 0.35 s.
constexpr float kFrame = 0.05f;
// The middle of the 800 x 600 screen, where the 200 x 100 button sits. The other point lies
// outside it.
constexpr Vector2 kOn{400, 300};
constexpr Vector2 kOff{50, 50};

class ButtonTest : public engine_test::UiTest {
 protected:
  ButtonTest() {
    // Input is static state shared by all tests in the process, so it is cleared here and again in
    // the destructor. Turning the mouse off leaves touches as the only pointers.
    Input::Reset();
    Input::SetMousePresent(false);
    // The event system finds the button through this raycaster and the image added next; without
    // either a touch would hit nothing.
    canvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
    rect.GetGameObject().AddComponent<engine::Image>();
  }
  ~ButtonTest() override { Input::Reset(); }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      world.Step(kFrame);
    }
  }
  void Touch(int finger, Vector2 position) {
    Input::SetTouch(finger, position);
    // The event system reads input during a step, so each helper sets the input and then spends
    // one frame delivering it.
    world.Step(kFrame);
  }
  void Lift(int finger) {
    Input::EndTouch(finger);
    world.Step(kFrame);
  }

  engine::EventSystem& system = world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  engine::Canvas& canvas = MakeCanvas("Canvas");
  engine::RectTransform& rect = Box("Button", canvas.GetTransform(), {0, 0}, {200, 100});
};

TEST_F(ButtonTest, AScaleButtonShrinksWhilePressedOnlyWhenInteractable) {
  auto& button = rect.GetGameObject().AddComponent<Brem::ScaleButton>();
  struct Case {
    bool interactable;
    float start;
    float pressed;
  };
  // The second row starts at 0.8 so that a press which does nothing can be told from one that
  // writes a scale. The release still brings that button to 1, although it is not interactable.
  for (const Case c : {Case{true, 1.0f, 0.94f}, Case{false, 0.8f, 0.8f}}) {
    SCOPED_TRACE(c.interactable);
    button.SetInteractable(c.interactable);
    rect.SetLocalScale(Vector3(c.start, c.start, c.start));
    Touch(0, kOn);
    // With the frame spent in Touch this makes 0.25 s, long enough for the scale change to finish
    // before it is measured.
    Frames(4);
    engine_test::ExpectNear(rect.LocalScale(), Vector3(c.pressed, c.pressed, c.pressed));
    Lift(0);
    Frames(4);
    engine_test::ExpectNear(rect.LocalScale(), Vector3::One());
  }
}

TEST_F(ButtonTest, AScaleButtonGrowsBackWhenThePointerLeaves) {
  auto& button = rect.GetGameObject().AddComponent<Brem::ScaleButton>();
  button.ScaleSize = 0.5f;
  Touch(0, kOn);
  Frames(4);
  engine_test::ExpectNear(rect.LocalScale(), Vector3(0.5f, 0.5f, 0.5f));
  // The same finger slides off without being lifted, so it is the pointer leaving that restores
  // the scale and not a release.
  Touch(0, kOff);
  Frames(4);
  engine_test::ExpectNear(rect.LocalScale(), Vector3::One());
}

TEST_F(ButtonTest, AStylizedButtonAppliesItsTransitionAgainAnimated) {
  auto& button = rect.GetGameObject().AddComponent<Brem::StylizedButton>();
  // Lets the button's first frame pass with the default colours, so the change below is the only
  // one in play.
  world.Step(kFrame);
  engine::ColorBlock colors = button.Colors();
  colors.normal_color = engine::Color(1, 0, 0, 1);
  colors.fade_duration = 0.2f;
  button.SetColors(colors);
  auto& image = *rect.GetGameObject().GetComponent<engine::Image>();
  // Storing new colours does not touch the image by itself; the tint is still white until the
  // transition is applied again.
  EXPECT_EQ(image.TintColor(), engine::Color::White());
  button.UpdateTransition();
  world.Step(kFrame);
  // Green has to fall from 1 to 0 over 0.2 s, so after one frame of 0.05 s it should be near 0.75.
  // The bounds rule out both an instant jump and no change at all.
  EXPECT_GT(image.TintColor().g, 0.1f);
  EXPECT_LT(image.TintColor().g, 0.9f);
  // Brings the total to 0.3 s, past the end of the fade.
  Frames(5);
  EXPECT_EQ(image.TintColor(), engine::Color(1, 0, 0, 1));
}

class CommonButtonTest : public ButtonTest {
 protected:
  CommonButtonTest() {
    // The base constructor has turned the mouse off, so it is turned on again here. It starts off
    // the button, or the first frame below would already count a hover.
    Input::SetMousePresent(true);
    Input::SetMousePosition(kOff);
    button.mOnHover->AddListener(engine::UIEvent<>::Listener::Make([this] { ++hovers; }));
    button.mOnClick->AddListener(engine::UIEvent<>::Listener::Make([this] { ++clicks; }));
    // Runs the button's first frame before a test begins, so the tests measure only what their own
    // input causes.
    world.Step(kFrame);
  }
  float Alpha() const { return button.mCanvasGroup->Alpha(); }
  void Mouse(Vector2 position) {
    Input::SetMousePosition(position);
    world.Step(kFrame);
  }
  void Press(int button_index, bool down) {
    Input::SetMouseButton(button_index, down);
    world.Step(kFrame);
  }

  Brem::CommonButton& button = rect.GetGameObject().AddComponent<Brem::CommonButton>();
  int hovers = 0;
  int clicks = 0;
};

TEST_F(CommonButtonTest, HoverPressReleaseAndExitRunTheAlphaSequence) {
  ASSERT_NE(button.mCanvasGroup.Get(), nullptr);
  // No test code adds a group in this fixture, so the button has put one on its own object.
  EXPECT_EQ(button.mCanvasGroup.Get(), rect.GetGameObject().GetComponent<engine::CanvasGroup>());
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  Mouse(kOn);
  EXPECT_EQ(hovers, 1);
  // Together with the frame in Mouse this is at most 0.15 s of the 0.3 s fade, so the alpha must
  // lie strictly between its ends. Five more frames take it past the end.
  Frames(2);
  EXPECT_GT(Alpha(), 0.7f);  // fading over 0.3 s
  EXPECT_LT(Alpha(), 1.0f);
  Frames(5);
  EXPECT_FLOAT_EQ(Alpha(), 0.7f);
  Press(0, true);
  // Pressing sets 0.6 within the same frame, without a fade. The click event also fires on the
  // press: the count is 1 before the button is released.
  EXPECT_FLOAT_EQ(Alpha(), 0.6f);
  EXPECT_EQ(clicks, 1);
  Press(0, false);
  // The pointer is still over the button, so releasing returns to the hover value 0.7 and not to
  // 1.
  EXPECT_FLOAT_EQ(Alpha(), 0.7f);
  Mouse(kOff);
  Frames(2);
  EXPECT_GT(Alpha(), 0.7f);
  EXPECT_LT(Alpha(), 1.0f);
  Frames(5);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_EQ(hovers, 1);
  // Still 1 after release and exit, so neither of them fires the click again.
  EXPECT_EQ(clicks, 1);
}

TEST_F(CommonButtonTest, ARightButtonPressIsIgnored) {
  Mouse(kOn);
  // Waits out the hover fade, so that 0.7 is a settled value and any effect of the right button
  // would show.
  Frames(7);
  Press(1, true);
  EXPECT_FLOAT_EQ(Alpha(), 0.7f);
  EXPECT_EQ(clicks, 0);
  Press(1, false);
  EXPECT_FLOAT_EQ(Alpha(), 0.7f);
}

TEST_F(CommonButtonTest, DisablingRestoresFullAlpha) {
  Mouse(kOn);
  Frames(7);
  button.SetEnabled(false);
  // Checked with no step in between: the alpha is restored by the disabling itself, not by a later
  // frame.
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

// A disabled button's routines would run on with its object.
TEST_F(CommonButtonTest, DisablingMidFadeStopsTheFadeAtFullAlpha) {
  Mouse(kOn);
  Frames(2);
  // Confirms that the fade is still under way, without which stopping it would prove nothing.
  ASSERT_GT(Alpha(), 0.7f);
  button.SetEnabled(false);
  // A full second, far longer than the fade. A routine left running would have pulled the alpha
  // back down to 0.7 by then.
  Frames(20);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(ButtonTest, ACommonButtonUsesTheGroupItsObjectHas) {
  // The group must exist before the button is added, which is why this test uses the plain fixture
  // and not the one that already has a button.
  auto& group = rect.GetGameObject().AddComponent<engine::CanvasGroup>();
  auto& button = rect.GetGameObject().AddComponent<Brem::CommonButton>();
  world.Step(kFrame);
  EXPECT_EQ(button.mCanvasGroup.Get(), &group);
  EXPECT_EQ(rect.GetGameObject().GetComponents<engine::CanvasGroup>().size(), 1u);
}

class GraySwitchTest : public ButtonTest {
 protected:
  GraySwitchTest() {
    // Both images start out with the same material object, so a grey value written to it directly
    // would show on the other image too.
    image.SetMaterial(shared);
    other.SetMaterial(shared);
    gray.mImage = engine::MakeHandle(&image);
  }

  std::shared_ptr<engine::Material> shared = std::make_shared<engine::Material>(nullptr);
  // The base constructor has added this image to the button's object before the members here are
  // initialised, so the lookup finds it.
  engine::Image& image = *rect.GetGameObject().GetComponent<engine::Image>();
  engine::Image& other =
      Box("Other", canvas.GetTransform(), {0, 200}, {50, 50}).GetGameObject().AddComponent<engine::Image>();
  Brem::UIGraySwitch& gray = rect.GetGameObject().AddComponent<Brem::UIGraySwitch>();
};

TEST_F(GraySwitchTest, SetGrayClampsTheParameterOnTheImagesOwnCopy) {
  world.Step(kFrame);
  ASSERT_NE(gray.mMaterial, nullptr);
  EXPECT_NE(gray.mMaterial, shared);
  EXPECT_EQ(image.GetMaterial(), gray.mMaterial);
  // The other image keeps the shared material; only the switch's own image was given the copy.
  EXPECT_EQ(other.GetMaterial(), shared);
  struct Case {
    float value;
    float set;
  };
  // The value is held to the range 0 to 1: 2 becomes 1, -1 becomes 0, and 0.25 passes as it is.
  for (const Case c : {Case{2, 1}, Case{-1, 0}, Case{0.25f, 0.25f}}) {
    SCOPED_TRACE(c.value);
    gray.SetGray(c.value);
    EXPECT_FLOAT_EQ(gray.mMaterial->GetFloat("_GrayEnable"), c.set);
  }
  EXPECT_FALSE(shared->HasProperty("_GrayEnable"));
}

TEST_F(GraySwitchTest, TheCopyIsMadeOnceEvenOnDemandBeforeTheFirstFrame) {
  gray.mGray = "_Grey";
  // Called before any frame has run, so the switch has to make its copy here. It writes to the
  // property named in mGray, changed above from the default.
  gray.SetGray(1);
  const auto copy = gray.mMaterial;
  ASSERT_NE(copy, nullptr);
  // The first frame would normally make the copy. It must keep the existing one, since a second
  // copy would lose the grey value already set.
  world.Step(kFrame);
  EXPECT_EQ(gray.mMaterial, copy);
  EXPECT_FLOAT_EQ(copy->GetFloat("_Grey"), 1.0f);
}

TEST_F(GraySwitchTest, ACopyGraysItsOwnImageAndKeepsAnImageOutsideTheCopy) {
  auto& outside_switch = rect.GetGameObject().AddComponent<Brem::UIGraySwitch>();
  outside_switch.mImage = engine::MakeHandle(&other);
  // Gives the original its own material first, so the object is copied while its image already
  // holds a material made by the switch.
  world.Step(kFrame);
  const auto original_material = gray.mMaterial;
  ASSERT_NE(original_material, nullptr);

  engine::GameObject& copy = world.Instantiate(rect.GetGameObject(), &canvas.GetTransform());
  const auto switches = copy.GetComponents<Brem::UIGraySwitch>();
  ASSERT_EQ(switches.size(), 2u);
  // Components come in the order they were added, so index 0 is the copy of the switch on the
  // object's own image and index 1 the copy of the outside one.
  Brem::UIGraySwitch& copied = *switches[0];
  auto& copied_image = *copy.GetComponent<engine::Image>();
  // A handle to something inside the copied object is redirected to its counterpart in the copy,
  // while a handle to something outside still names the same image.
  EXPECT_EQ(copied.mImage.Get(), &copied_image);
  EXPECT_EQ(switches[1]->mImage.Get(), &other);
  world.Step(kFrame);
  copied.SetGray(1);
  ASSERT_NE(copied.mMaterial, nullptr);
  EXPECT_EQ(copied_image.GetMaterial(), copied.mMaterial);
  EXPECT_FLOAT_EQ(copied.mMaterial->GetFloat("_GrayEnable"), 1.0f);
  // Greying the copy must leave the original alone: its image keeps its material, and the property
  // was never written there.
  EXPECT_EQ(image.GetMaterial(), original_material);
  EXPECT_FALSE(original_material->HasProperty("_GrayEnable"));
}

TEST_F(GraySwitchTest, AnImageWithoutAMaterialIsAnError) {
  test_support::LogCapture capture;
  // Undoes the material set by the fixture before the first frame looks for it.
  image.SetMaterial(nullptr);
  world.Step(kFrame);
  gray.SetGray(1);
  EXPECT_EQ(gray.mMaterial, nullptr);
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 2u);  // at the first frame and again on demand
  for (const auto& record : records) {
    EXPECT_EQ(record.level, framework::LogLevel::Error);
    EXPECT_EQ(record.message, "灰显ui控件中控制材质为空");
  }
}

}  // namespace
}  // namespace brem_test
