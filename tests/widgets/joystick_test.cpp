// The joystick under the event system: the bearing and deflection it reports
// each frame, the one finger it follows, taps near its home position, the
// fixed mode and being disabled mid-drag.

#include "widgets/joystick.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/event_system.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace brem_test {
namespace {

using Brem::Joystick;
using engine::Input;
using engine::Vector2;
using engine::Vector3;

// One call of a joystick event. The kind tells which of the four events it came from, as they
// share one signature and one list, and the list keeps the order in which they fired.
struct Report {
  std::string kind;
  float angle = 0.0f;
  float distance = 0.0f;
};

constexpr float kFrame = 0.02f;
// The overlay canvas's centre, where the background starts.
constexpr Vector2 kHome{400, 300};

// Nests a 200 by 200 background with an 80 by 80 knob inside a stick area as large as the canvas.
// The knob can travel 100 pixels, half the background, and a distance of 1 means that full radius.
// Every event goes through Recorder into the reports, which tests clear before the part they want
// to judge.
class JoystickTest : public engine_test::UiTest {
 protected:
  JoystickTest() {
    Input::Reset();
    Input::SetMousePresent(false);
    canvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
    // The area and the knob take turns as the raycast target when the mode changes, so both need
    // an image, and the background gets one for the test that removes them.
    for (engine::RectTransform* rect : {&area, &background, &knob}) {
      rect->GetGameObject().AddComponent<engine::Image>();
    }
    stick.backGround = engine::MakeHandle<engine::Transform>(&background);
    stick.handle = engine::MakeHandle<engine::Transform>(&knob);
    stick.OnPointerDown = Recorder("down");
    stick.OnPointerUp = Recorder("up");
    stick.OnValueChanged = Recorder("value");
    stick.OnPointerClick = Recorder("click");
  }
  ~JoystickTest() override { Input::Reset(); }

  // Each callback holds its own copy of the kind, because the argument is gone by the time an
  // event fires.
  Joystick::JoystickEvent Recorder(std::string kind) {
    return Joystick::JoystickEvent::Make([this, kind](float angle, float distance) {
      reports.push_back({kind, angle, distance});
    });
  }
  void Touch(int finger, Vector2 position) {
    Input::SetTouch(finger, position);
    world.Step(kFrame);
  }
  void Lift(int finger) {
    Input::EndTouch(finger);
    world.Step(kFrame);
  }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const Report& report : reports) {
      kinds.push_back(report.kind);
    }
    return kinds;
  }
  // Searches from the end, so reports that follow the last value, such as an up, do not hide it.
  // Empty if no value was reported.
  std::optional<Report> LastValue() const {
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
      if (it->kind == "value") {
        return *it;
      }
    }
    return std::nullopt;
  }

  engine::EventSystem& system = world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  engine::Canvas& canvas = MakeCanvas("Canvas");
  engine::RectTransform& area = Box("Stick", canvas.GetTransform(), {0, 0}, {800, 600});
  Joystick& stick = area.GetGameObject().AddComponent<Joystick>();
  engine::RectTransform& background = Box("Background", area, {0, 0}, {200, 200});
  engine::RectTransform& knob = Box("Knob", background, {0, 0}, {80, 80});
  std::vector<Report> reports;
};

TEST_F(JoystickTest, ReportsTheBearingClockwiseFromUpAndTheDeflection) {
  struct Case {
    Vector2 offset;
    float bearing;
    float distance;
  };
  // The distance is the length of the offset over the radius of 100, so 60 pixels give 0.6. The
  // diagonal has the same length: 42.4264 squared, twice, is 3600, whose root is 60.
  const std::vector<Case> cases = {
      {{0, 60}, 0, 0.6f},
      {{60, 0}, 90, 0.6f},
      {{0, -60}, 180, 0.6f},
      {{-60, 0}, 270, 0.6f},
      {{42.4264f, 42.4264f}, 45, 0.6f},
      // A hair left of straight up: the angle between the vectors rounds to
      // 180 on the left side, which is up again, not 360.
      {{-0.0001f, 100}, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset);
    reports.clear();
    // The press puts the background's centre under the finger, so the offset of the next touch is
    // measured from exactly this point.
    Touch(0, kHome);
    Touch(0, kHome + c.offset);
    const std::optional<Report> value = LastValue();
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(value->angle, c.bearing, 0.01f);
    EXPECT_LT(value->angle, 360.0f);
    EXPECT_NEAR(value->distance, c.distance, 1e-4f);
    // Ends the drag, so the next case starts with a new press and a centred knob.
    Lift(0);
  }
}

TEST_F(JoystickTest, ALongDragHoldsTheKnobAtTheRadiusAndReportsEveryFrame) {
  Touch(0, kHome);
  EXPECT_TRUE(stick.IsDraging());
  Touch(0, kHome + Vector2{250, 0});
  // The finger is 250 pixels out, but the knob stops at the radius of 100.
  engine_test::ExpectNear(knob.LocalPosition(), {100, 0, 0});
  world.Step(kFrame);
  world.Step(kFrame);
  // The press gives the down, the drag frame the first value, and the two frames with a resting
  // finger one value each: reports come per frame, not per move.
  ASSERT_EQ(Kinds(), (std::vector<std::string>{"down", "value", "value", "value"}));
  for (const Report& report : reports) {
    if (report.kind == "value") {
      EXPECT_NEAR(report.angle, 90, 1e-3f);
      EXPECT_FLOAT_EQ(report.distance, 1.0f);
    } else {
      // The down carries no bearing or deflection yet, only zeros.
      EXPECT_EQ(report.angle, 0.0f);
      EXPECT_EQ(report.distance, 0.0f);
    }
  }
  Lift(0);
  EXPECT_FALSE(stick.IsDraging());
  EXPECT_EQ(stick.fingerId, Joystick::kNoFinger);
  engine_test::ExpectNear(knob.LocalPosition(), {0, 0, 0});
  EXPECT_EQ(Kinds().back(), "up");
}

TEST_F(JoystickTest, ADeflectionOfOnePercentOrLessReportsNothing) {
  // Without this the event system would swallow a move of half a pixel, and the silence would
  // prove nothing about the stick.
  system.SetPixelDragThreshold(0);  // every move is a drag
  Touch(0, kHome);
  Touch(0, kHome + Vector2{0.5f, 0});
  world.Step(kFrame);
  // The knob does move, but 0.5 / 100 is a deflection of 0.005, below the one percent at which
  // values start.
  engine_test::ExpectNear(knob.LocalPosition(), {0.5f, 0, 0}, 1e-4f);
  EXPECT_EQ(Kinds(), std::vector<std::string>{"down"});
}

TEST_F(JoystickTest, InDynamicModeTheBackgroundJumpsToThePressAndStaysThere) {
  Touch(0, {200, 150});
  engine_test::ExpectNear(background.Position(), {200, 150, 0});
  Lift(0);
  engine_test::ExpectNear(background.Position(), {200, 150, 0});
}

TEST_F(JoystickTest, ACopyMovesItsOwnKnobAndBackground) {
  // The copy's handles must lead to its own children. If they still held the original's, a touch
  // on the copy would move the wrong knob.
  engine::GameObject& copy = world.Instantiate(area.GetGameObject(), &canvas.GetTransform());
  // Both sticks cover the canvas, so the original is switched off to leave the touches to the
  // copy.
  area.GetGameObject().SetActive(false);
  engine::Transform* copied_background = copy.GetTransform().Find("Background");
  engine::Transform* copied_knob = copy.GetTransform().Find("Background/Knob");
  ASSERT_NE(copied_knob, nullptr);
  const Joystick& copied = *copy.GetComponent<Joystick>();
  EXPECT_EQ(copied.backGround.Get(), copied_background);
  EXPECT_EQ(copied.handle.Get(), copied_knob);

  Touch(0, {200, 150});
  Touch(0, Vector2{200, 150} + Vector2{250, 0});
  engine_test::ExpectNear(copied_background->Position(), {200, 150, 0});
  engine_test::ExpectNear(copied_knob->LocalPosition(), {100, 0, 0});
  engine_test::ExpectNear(background.Position(), {400, 300, 0});
  engine_test::ExpectNear(knob.LocalPosition(), {0, 0, 0});
}

TEST_F(JoystickTest, ASecondFingerChangesNothing) {
  Touch(0, kHome);
  Touch(0, kHome + Vector2{30, 0});
  // From here on the first finger rests, so whatever is reported comes from its held deflection or
  // from the second finger.
  reports.clear();
  Touch(1, {100, 100});
  Touch(1, {160, 100});
  engine_test::ExpectNear(background.Position(), {400, 300, 0});
  engine_test::ExpectNear(knob.LocalPosition(), {30, 0, 0});
  Lift(1);
  // Lifting the second finger must not release the stick, which still belongs to finger 0.
  EXPECT_EQ(stick.fingerId, 0);
  for (const Report& report : reports) {
    // Values go on for the held first finger; a down, up or click would mean that the second one
    // got through.
    EXPECT_EQ(report.kind, "value");
  }
  Lift(0);
  EXPECT_EQ(Kinds().back(), "up");
}

TEST_F(JoystickTest, SecondaryMouseButtonsDoNotTakeTheStick) {
  // The fixture turns the mouse off, so this test has to bring it back.
  Input::SetMousePresent(true);
  Input::SetMousePosition(kHome);
  Input::SetMouseButton(1, true);
  world.Step(kFrame);
  EXPECT_FALSE(stick.IsDraging());
  Input::SetMouseButton(1, false);
  // The right button is released and the left pressed in the same frame, and the stick then holds
  // the left button's pointer id.
  Input::SetMouseButton(0, true);
  world.Step(kFrame);
  EXPECT_EQ(stick.fingerId, engine::kLeftMousePointerId);
}

TEST_F(JoystickTest, DisablingMidDragCentresTheKnobWithoutAnEvent) {
  Touch(0, kHome);
  Touch(0, kHome + Vector2{50, 0});
  reports.clear();
  // Takes effect at once, without a step: the knob is centred and the finger given up before the
  // call returns.
  stick.SetEnabled(false);
  engine_test::ExpectNear(knob.LocalPosition(), {0, 0, 0});
  EXPECT_FALSE(stick.IsDraging());
  // The finger is still down at this point. Lifting it later must not bring a late up or click
  // from the disabled stick.
  Lift(0);
  world.Step(kFrame);
  EXPECT_TRUE(reports.empty());
}

TEST_F(JoystickTest, ATapIsAClickWithinTenPixelsOfItsPress) {
  // With a threshold of 50, neither a move of 11 nor one of 5 pixels becomes a drag for the event
  // system. The stick's own limit of ten pixels is then the only thing that tells the two cases
  // apart.
  system.SetPixelDragThreshold(50);  // the event system still clicks
  struct Case {
    float moved;
    bool click;
  };
  for (const Case c : {Case{11, false}, Case{5, true}}) {
    SCOPED_TRACE(c.moved);
    reports.clear();
    Touch(0, kHome);
    Touch(0, kHome + Vector2{c.moved, 0});
    Lift(0);
    EXPECT_EQ(Kinds().back(), c.click ? "click" : "up");
  }
}

// The tap and the home position are both taken on the screen: a tap on a
// knob placed away from the canvas centre is near its home.
TEST_F(JoystickTest, AClickIsATapNearTheHomePositionOnTheScreen) {
  background.SetAnchoredPosition({-250, -150});  // at (150, 150) on the screen
  stick.SetDynamicJoystick(false);               // takes the home position again
  // In fixed mode the area lets touches pass and the knob takes them instead.
  EXPECT_FALSE(area.GetGameObject().GetComponent<engine::Image>()->RaycastTarget());
  EXPECT_TRUE(knob.GetGameObject().GetComponent<engine::Image>()->RaycastTarget());
  struct Case {
    Vector2 tap;
    bool click;
  };
  // The knob is 80 wide around (150, 150), so both taps land on it. The first is 2 pixels from
  // home; the second is 38 off on each axis, about 54 in all, and ends as a plain up.
  for (const Case c : {Case{{152, 150}, true}, Case{{188, 188}, false}}) {
    SCOPED_TRACE(testing::Message() << c.tap);
    reports.clear();
    Touch(0, c.tap);
    Lift(0);
    EXPECT_EQ(Kinds().back(), c.click ? "click" : "up");
  }
  // Fixed: the background never moved.
  engine_test::ExpectNear(background.Position(), {150, 150, 0});
}

TEST_F(JoystickTest, InFixedModeOnlyATouchOnTheKnobStartsADrag) {
  stick.SetDynamicJoystick(false);
  // Inside the stick area but far from the knob, where dynamic mode would have started a drag.
  Touch(0, {100, 500});
  EXPECT_FALSE(stick.IsDraging());
  Lift(0);
  // 20 pixels from the centre is within the knob's half width of 40. The background stays where it
  // is instead of jumping to the press.
  Touch(0, kHome + Vector2{20, 0});
  EXPECT_TRUE(stick.IsDraging());
  engine_test::ExpectNear(background.Position(), {400, 300, 0});
  stick.SetDynamicJoystick(true);
  EXPECT_TRUE(area.GetGameObject().GetComponent<engine::Image>()->RaycastTarget());
  EXPECT_FALSE(knob.GetGameObject().GetComponent<engine::Image>()->RaycastTarget());
}

TEST_F(JoystickTest, WithoutShowUiTheImagesAreRemovedBeforeTheFirstFrame) {
  // Set before the first step, since that is when the stick removes the images.
  stick.ShowUi = false;
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(background.GetGameObject().GetComponent<engine::Image>(), nullptr);
  EXPECT_EQ(knob.GetGameObject().GetComponent<engine::Image>(), nullptr);
  // The area keeps its image, because dynamic mode needs it to receive touches.
  EXPECT_NE(area.GetGameObject().GetComponent<engine::Image>(), nullptr);
  // Fixed mode turns the area off as a target, and the knob has no image left to be hit, so the
  // touch below finds nothing.
  stick.SetDynamicJoystick(false);  // no knob image to switch
  Touch(0, kHome);
  EXPECT_FALSE(stick.IsDraging());
}

}  // namespace
}  // namespace brem_test
