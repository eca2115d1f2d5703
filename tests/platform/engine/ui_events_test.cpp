// Raycasts in drawing order and pointer events from the input stand-in.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/event_system.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/selectable.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/platform/engine/ui_test_support.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Logs every pointer notification as "Object:Kind(pointer id)".
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
 public:
  // Recorders share one log by reference, so the order of notifications across different objects
  // can be checked in a single list.
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void OnPointerEnter(PointerEventData& e) override { Note("Enter", e); }
  void OnPointerExit(PointerEventData& e) override { Note("Exit", e); }
  void OnPointerDown(PointerEventData& e) override { Note("Down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("Up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("Click", e); }
  void OnBeginDrag(PointerEventData& e) override { Note("BeginDrag", e); }
  void OnDrag(PointerEventData& e) override { Note("Drag", e); }
  void OnEndDrag(PointerEventData& e) override { Note("EndDrag", e); }
  // A copy of the most recent event, which tests can still read after the system has dropped the
  // pointer.
  PointerEventData last;

 private:
  void Note(const char* kind, PointerEventData& e) {
    log_.push_back(GetGameObject().GetName() + ":" + kind + "(" + std::to_string(e.pointer_id) + ")");
    last = e;
  }
  std::vector<std::string>& log_;
};

// Sets up an event system whose input the tests drive by hand. Touch and Lift each run exactly one
// frame of the system, while tests that need the full frame loop call world.Step instead.
class UiEventsTest : public UiTest {
 protected:
  // Input is state of the whole process, so it is reset before and after each test; otherwise a
  // finger or button left down would reach the next one.
  UiEventsTest() {
    Input::Reset();
    Input::SetMousePresent(false);  // touches only, unless a test uses the mouse
    system = &world.CreateGameObject("EventSystem").AddComponent<EventSystem>();
  }
  ~UiEventsTest() override { Input::Reset(); }

  // A canvas with a hit-test component.
  Canvas& HitCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                    Camera* camera = nullptr, float distance = 100.0f) {
    Canvas& canvas = MakeCanvas(name, mode, camera, distance);
    canvas.GetGameObject().AddComponent<GraphicRaycaster>();
    return canvas;
  }
  // Positions count from the middle of the 800 by 600 screen, so with the defaults a picture
  // covers all of it and is hit at (400,300).
  Image& Picture(const std::string& name, Transform& parent, Vector2 anchored = {},
                 Vector2 size = {800, 600}) {
    return Box(name, parent, anchored, size).GetGameObject().AddComponent<Image>();
  }
  // Keeps the order of the raycast, front first, so a test checks both which graphics were hit and
  // how they are stacked.
  std::vector<std::string> HitNames(Vector2 point) {
    std::vector<std::string> names;
    for (const RaycastResult& hit : system->RaycastAll(point)) {
      names.push_back(hit.GetGameObject()->GetName());
    }
    return names;
  }
  // One frame of the system by hand: the frame would age the input after it.
  void Touch(int finger, Vector2 position) {
    // The first call for a finger is a press, and later calls move it. The position has to be set
    // before Process, which turns the change into events.
    Input::SetTouch(finger, position);
    system->Process();
    Input::NextFrame();
  }
  void Lift(int finger) {
    // The finger must end before Process, so that the release is seen in this same frame.
    Input::EndTouch(finger);
    system->Process();
    Input::NextFrame();
  }

  // Owned by the world through its game object, and set in the constructor.
  EventSystem* system;
  std::vector<std::string> log;
};

TEST_F(UiEventsTest, RaycastsReportHitsFrontFirstInDrawingOrder) {
  // A layer's rank is its place in this list, so Default is 0 and Top is 1.
  SortingLayers::Configure({"Default", "Top"});
  Camera& camera = MakeCamera("Camera");
  camera.SetFieldOfView(90);
  Canvas& far_a = HitCanvas("FarA", RenderMode::ScreenSpaceCamera, &camera, 50);
  Picture("FarA.Image", far_a.GetTransform());
  Canvas& near = HitCanvas("Near", RenderMode::ScreenSpaceCamera, &camera, 20);
  Picture("Near.Image", near.GetTransform());
  // Same distance as FarA but created later, so this pair is settled by scene order alone.
  Canvas& far_b = HitCanvas("FarB", RenderMode::ScreenSpaceCamera, &camera, 50);
  Picture("FarB.Image", far_b.GetTransform());

  Canvas& low = HitCanvas("Low");
  low.SetSortingOrder(5);
  Picture("Low.Back", low.GetTransform());
  Picture("Low.Front", low.GetTransform());
  RectTransform& nested_rect = MakeRect("Nested", &low.GetTransform());
  auto& nested = nested_rect.GetGameObject().AddComponent<Canvas>();
  nested_rect.GetGameObject().AddComponent<GraphicRaycaster>();
  nested_rect.Stretch();
  // Gives the nested canvas a sorting order of its own, 10, which puts it ahead of Low at 5.
  nested.SetOverrideSorting(true);
  nested.SetSortingOrder(10);
  Picture("Nested.Image", nested_rect);
  Canvas& top = HitCanvas("High");
  top.SetSortingLayerName("Top");
  // A lower order than all the others, to show that the layer outranks it.
  top.SetSortingOrder(-3);
  Picture("High.Image", top.GetTransform());
  Canvas& camera_top = HitCanvas("CameraTop", RenderMode::ScreenSpaceCamera, &camera, 30);
  // Ties with Low on layer and order, which leaves the overlay canvas to win over the camera
  // canvas.
  camera_top.SetSortingOrder(5);
  Picture("CameraTop.Image", camera_top.GetTransform());

  // Layer first, then order, then the screen over cameras, nearer over
  // farther, later in the scene over earlier.
  EXPECT_EQ(HitNames({400, 300}),
            (std::vector<std::string>{"High.Image", "Nested.Image", "Low.Front", "Low.Back",
                                      "CameraTop.Image", "Near.Image", "FarB.Image", "FarA.Image"}));
  std::vector<RaycastResult> hits = system->RaycastAll({400, 300});
  EXPECT_EQ(hits[0].sorting_layer, 1);
  EXPECT_EQ(hits[1].sorting_order, 10);
  EXPECT_EQ(hits[2].index, 2);
  // The sixth hit is Near.Image, on a canvas plane 20 in front of the camera. The middle of the
  // screen lies straight ahead, hence the world point (0,0,20).
  EXPECT_NEAR(hits[5].distance, 20, 1e-3f);
  ExpectNear(hits[5].world_position, {0, 0, 20});
}

// Except for Small, each picture covers the whole screen and lies in front of Under, so a hit on
// Under alone proves that the others were passed over for their own reasons: not a target, a group
// that lets rays through, an inactive object, and a back turned to the viewer.
TEST_F(UiEventsTest, GraphicsThatDoNotTakeRaysAreSkipped) {
  Canvas& canvas = HitCanvas("Canvas");
  Picture("Under", canvas.GetTransform());
  Image& off = Picture("NotATarget", canvas.GetTransform());
  off.SetRaycastTarget(false);
  Image& grouped = Picture("Grouped", canvas.GetTransform());
  grouped.GetGameObject().AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
  // Centred at (500,300) and 50 wide and high, it covers x from 475 to 525 and y from 275 to 325.
  // So (510,310) hits it and (400,300) does not.
  Image& small = Picture("Small", canvas.GetTransform(), {100, 0}, {50, 50});
  Image& hidden = Picture("Hidden", canvas.GetTransform());
  hidden.GetGameObject().SetActive(false);
  Image& turned = Picture("Turned", canvas.GetTransform());
  turned.GetTransform().SetLocalEulerAngles({0, 180, 0});
  EXPECT_EQ(HitNames({400, 300}), (std::vector<std::string>{"Under"}));
  EXPECT_EQ(HitNames({510, 310}), (std::vector<std::string>{"Small", "Under"}));
  // Scaled to zero it has no area left, and even its exact centre is no longer a hit.
  small.GetTransform().SetLocalScale({0, 0, 0});
  EXPECT_EQ(HitNames({500, 300}), (std::vector<std::string>{"Under"}));
  // Beyond the right edge, which is at 800.
  EXPECT_TRUE(HitNames({900, 300}).empty());
}

// Catches points only on the right half of the screen.
class RightHalf : public Cloneable<RightHalf, MaskableGraphic> {
 public:
  // The edge itself, x = 400, counts as inside.
  bool IsRaycastLocationValid(Vector2 point, const Camera* /*camera*/) override { return point.x >= 400; }
};

TEST_F(UiEventsTest, RaycastFiltersOnTheGraphicAndAboveItTurnPointsAway) {
  Canvas& canvas = HitCanvas("Canvas");
  Picture("Under", canvas.GetTransform());
  RectTransform& mask = Box("Mask", canvas.GetTransform(), {}, {800, 600});
  mask.GetGameObject().AddComponent<RightHalf>();
  EXPECT_EQ(HitNames({600, 300}), (std::vector<std::string>{"Mask", "Under"}));
  EXPECT_EQ(HitNames({200, 300}), (std::vector<std::string>{"Under"}));
  // A filter above the graphic counts too.
  RectTransform& holder = Box("Holder", canvas.GetTransform(), {}, {800, 600});
  auto& filter = holder.GetGameObject().AddComponent<RightHalf>();
  // Holder is no target itself and so is not reported, but its filter still decides for the child.
  // Inner covers the whole screen, yet is hit at x = 600 and not at x = 200.
  filter.SetRaycastTarget(false);
  Picture("Inner", holder);
  EXPECT_EQ(HitNames({200, 300}), (std::vector<std::string>{"Under"}));
  EXPECT_EQ(HitNames({600, 300}).front(), "Inner");
}

TEST_F(UiEventsTest, EventsBubbleToTheNearestHandlerAndAClickEndsATap) {
  Canvas& canvas = HitCanvas("Canvas");
  RectTransform& stick = Box("Stick", canvas.GetTransform(), {}, {200, 200});
  // Only Stick handles events. The touch lands on Knob, which has a graphic but no handler, and
  // the events climb through Background to Stick, so the log carries Stick's name.
  auto& recorder = stick.GetGameObject().AddComponent<Recorder>(log);
  stick.GetGameObject().AddComponent<Image>();
  RectTransform& background = Box("Background", stick, {}, {100, 100});
  RectTransform& knob = Box("Knob", background, {}, {40, 40});
  knob.GetGameObject().AddComponent<Image>();

  Touch(0, {400, 300});
  // A move of 3 pixels stays below the drag threshold of 10, so the release still counts as a
  // click.
  Touch(0, {403, 300});
  Lift(0);
  EXPECT_EQ(log, (std::vector<std::string>{"Stick:Enter(0)", "Stick:Down(0)", "Stick:Up(0)", "Stick:Click(0)",
                                           "Stick:Exit(0)"}));
  // The press position stays where the finger went down, while the position follows the move.
  ExpectNear(recorder.last.press_position, {400, 300});
  ExpectNear(recorder.last.position, {403, 300});
  // An overlay canvas is drawn without a camera, so the press has none to report.
  EXPECT_EQ(recorder.last.PressEventCamera(), nullptr);
  EXPECT_EQ(system->FindPointer(0), nullptr) << "a lifted finger is forgotten";
}

struct DragCase {
  const char* name;
  // How far the finger moves to the right between press and release, in pixels.
  float move;
  std::vector<std::string> expected;
};

class DragThresholdTest : public UiEventsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragThresholdTest, ADragBeginsAtTheThresholdAndThenNoClickFollows) {
  Canvas& canvas = HitCanvas("Canvas");
  Image& image = Picture("Pad", canvas.GetTransform());
  image.GetGameObject().AddComponent<Recorder>(log);
  Touch(2, {400, 300});
  // The threshold is inclusive: a move of 10 begins a drag and 9.9 does not. BeginDrag and the
  // first Drag arrive in the same frame, and once a drag has begun the release gives Up and
  // EndDrag but no Click.
  Touch(2, {400 + GetParam().move, 300});
  Lift(2);
  EXPECT_EQ(log, GetParam().expected);
}

// The function at the end turns each case's name into part of the test name, so the names must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragThresholdTest,
    ::testing::Values(
        DragCase{"Below", 9.9f, {"Pad:Enter(2)", "Pad:Down(2)", "Pad:Up(2)", "Pad:Click(2)", "Pad:Exit(2)"}},
        DragCase{"AtTheThreshold",
                 10.0f,
                 {"Pad:Enter(2)", "Pad:Down(2)", "Pad:BeginDrag(2)", "Pad:Drag(2)", "Pad:Up(2)",
                  "Pad:EndDrag(2)", "Pad:Exit(2)"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Left covers x from 0 to 400 and Right from 400 to 800. The finger goes down at 100 and jumps to
// 600, so hovering passes to Right, while the drag and the release stay with Left, where the press
// was.
TEST_F(UiEventsTest, AReleaseOverAnotherObjectIsNoClickAndDragsGoToThePressedHandler) {
  Canvas& canvas = HitCanvas("Canvas");
  Image& left = Picture("Left", canvas.GetTransform(), {-200, 0}, {400, 600});
  left.GetGameObject().AddComponent<Recorder>(log);
  Image& right = Picture("Right", canvas.GetTransform(), {200, 0}, {400, 600});
  right.GetGameObject().AddComponent<Recorder>(log);
  Touch(1, {100, 300});
  Touch(1, {600, 300});
  Lift(1);
  EXPECT_EQ(log, (std::vector<std::string>{"Left:Enter(1)", "Left:Down(1)", "Left:Exit(1)", "Right:Enter(1)",
                                           "Left:BeginDrag(1)", "Left:Drag(1)", "Left:Up(1)",
                                           "Left:EndDrag(1)", "Right:Exit(1)"}));
}

TEST_F(UiEventsTest, MouseButtonsAreNegativePointerIdsAndTouchesKeepTheirFingers) {
  Canvas& canvas = HitCanvas("Canvas");
  Image& image = Picture("Pad", canvas.GetTransform());
  auto& recorder = image.GetGameObject().AddComponent<Recorder>(log);
  Input::SetMousePresent(true);
  Input::SetMousePosition({400, 300});
  // A frame with no button down only hovers, which logs the single Enter under id -1. Presses of
  // the other buttons bring no Enter of their own.
  system->Process();
  // A button's id is -1 minus its number: 0 gives -1, 1 gives -2 and 2 gives -3.
  Input::SetMouseButton(1, true);
  system->Process();
  EXPECT_EQ(recorder.last.button, InputButton::Right);
  Input::SetMouseButton(1, false);
  // Button 1 goes up and button 2 goes down within one frame. The log must show the release and
  // click of -2 before the press of -3.
  Input::SetMouseButton(2, true);
  system->Process();
  Input::SetMouseButton(2, false);
  system->Process();
  Input::SetMouseButton(0, true);
  system->Process();
  Input::SetMouseButton(0, false);
  system->Process();
  EXPECT_TRUE(system->IsPointerOverGameObject(-1));
  // The mouse is still over the pad, so the finger enters and exits under its own id without
  // disturbing the hover of -1.
  Touch(7, {300, 300});
  Lift(7);
  EXPECT_EQ(log, (std::vector<std::string>{"Pad:Enter(-1)", "Pad:Down(-2)", "Pad:Up(-2)", "Pad:Click(-2)",
                                           "Pad:Down(-3)", "Pad:Up(-3)", "Pad:Click(-3)", "Pad:Down(-1)",
                                           "Pad:Up(-1)", "Pad:Click(-1)", "Pad:Enter(7)", "Pad:Down(7)",
                                           "Pad:Up(7)", "Pad:Click(7)", "Pad:Exit(7)"}));
  // The mouse still hovers; the finger left.
  EXPECT_TRUE(system->IsPointerOverGameObject(-1));
  EXPECT_FALSE(system->IsPointerOverGameObject(7));
}

TEST_F(UiEventsTest, TheSystemRunsEveryFrameAndTheCameraOfThePressIsKept) {
  Camera& camera = MakeCamera("Camera");
  Canvas& canvas = HitCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera, 10);
  Image& image = Picture("Pad", canvas.GetTransform());
  auto& recorder = image.GetGameObject().AddComponent<Recorder>(log);
  Input::SetTouch(0, {400, 300});
  // Here the world's own step runs the system, with no call to Process by the test.
  world.Step(0.1f);
  EXPECT_EQ(recorder.last.PressEventCamera(), &camera);
  Input::SetTouch(0, {420, 300});
  world.Step(0.1f);
  // The delta is the movement since the previous frame, 420 - 400 = 20.
  ExpectNear(recorder.last.delta, {20, 0});
  Input::EndTouch(0);
  world.Step(0.1f);
  EXPECT_EQ(log.back(), "Pad:Exit(0)");
  EXPECT_EQ(EventSystem::Current(), system);
}

// The system enabled last is the current one, and disabling it falls back to the latest of those
// still enabled. Disabling second while third is current changes nothing at once, but it means
// that third hands over to the first system.
TEST_F(UiEventsTest, DisablingTheCurrentSystemHandsOverToAnotherEnabledOne) {
  auto& second = world.CreateGameObject("Second").AddComponent<EventSystem>();
  auto& third = world.CreateGameObject("Third").AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::Current(), &third);
  second.SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), &third);
  third.SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), system);
  // Enabling again counts as the latest, so second goes ahead of the system that has been enabled
  // all along.
  second.SetEnabled(true);
  EXPECT_EQ(EventSystem::Current(), &second);
  second.SetEnabled(false);
  system->SetEnabled(false);
  EXPECT_EQ(EventSystem::Current(), nullptr);
}

TEST_F(UiEventsTest, AHandlerThatThrowsIsReportedAndTheOthersStillHearIt) {
  ReportCapture reports;
  // It handles the press alone, so Enter reaches only the Recorder.
  class Thrower : public Component, public PointerDownHandler {
    void OnPointerDown(PointerEventData& /*event*/) override { throw std::runtime_error("bad press"); }
  };
  Canvas& canvas = HitCanvas("Canvas");
  Image& image = Picture("Pad", canvas.GetTransform());
  image.GetGameObject().AddComponent<Thrower>();
  // On the same object and added after the Thrower, it must still get the press that made the
  // Thrower fail.
  image.GetGameObject().AddComponent<Recorder>(log);
  Touch(0, {400, 300});
  EXPECT_TRUE(reports.Contains(Severity::Error, "bad press"));
  EXPECT_EQ(log, (std::vector<std::string>{"Pad:Enter(0)", "Pad:Down(0)"}));
}

TEST_F(UiEventsTest, PressingASelectableSelectsItAndButtonsClick) {
  Canvas& canvas = HitCanvas("Canvas");
  Image& image = Picture("Button", canvas.GetTransform());
  auto& button = image.GetGameObject().AddComponent<Button>();
  int clicks = 0;
  // The listener counts in a local variable, which lives until the test ends and so outlasts the
  // touches below.
  button.OnClick().AddListener(UIEvent<>::Listener::Make([&clicks] { ++clicks; }));
  Touch(0, {400, 300});
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Pressed);
  // The release clicks the button but leaves it selected. It returns to Normal only when the
  // system's selection is cleared.
  Lift(0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(system->CurrentSelectedGameObject(), &image.GetGameObject());
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Selected);
  system->SetSelectedGameObject(nullptr);
  EXPECT_EQ(button.CurrentSelectionState(), SelectionState::Normal);
}

TEST_F(UiEventsTest, GraphicsOnLayersTheCameraDoesNotDrawAreNotHit) {
  Camera& camera = MakeCamera("Camera");
  Canvas& canvas = HitCanvas("Canvas", RenderMode::ScreenSpaceCamera, &camera, 10);
  Picture("Under", canvas.GetTransform());
  Image& hidden = Picture("Hidden", canvas.GetTransform());
  hidden.GetGameObject().SetLayer(8);
  EXPECT_EQ(HitNames({400, 300}), (std::vector<std::string>{"Hidden", "Under"}));
  // A mask with every bit set except bit 8, the layer Hidden was moved to. The camera then no
  // longer draws Hidden, and a ray through that camera's canvas passes it by.
  camera.SetCullingMask(~(1 << 8));
  EXPECT_EQ(HitNames({400, 300}), (std::vector<std::string>{"Under"}));
}

TEST_F(UiEventsTest, ClonedSelectablesKeepSettingsButNotThePointer) {
  Canvas& canvas = HitCanvas("Canvas");
  Image& image = Picture("Button", canvas.GetTransform());
  auto& button = image.GetGameObject().AddComponent<Button>();
  button.SetInteractable(true);
  ColorBlock colors;
  colors.pressed_color = Color::Red();
  button.SetColors(colors);
  int clicks = 0;
  button.OnClick().AddListener(UIEvent<>::Listener::Make([&clicks] { ++clicks; }));
  // The button has to be pressed before it is cloned, or a pressed state carried over to the clone
  // would go unnoticed.
  Touch(0, {400, 300});
  ASSERT_EQ(button.CurrentSelectionState(), SelectionState::Pressed);
  GameObject& copy = world.Instantiate(image.GetGameObject(), &canvas.GetTransform());
  auto* cloned = copy.GetComponent<Button>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->CurrentSelectionState(), SelectionState::Normal);
  EXPECT_EQ(cloned->Colors().pressed_color, Color::Red());
  // The reference to the graphic must point to the clone's own image; otherwise the clone would
  // tint the original.
  EXPECT_EQ(cloned->TargetGraphic(), copy.GetComponent<Image>());
  // Emptying the clone's list shows whether the two are separate: a shared list would leave the
  // original with no listener instead of one.
  cloned->OnClick().RemoveAllListeners();
  EXPECT_EQ(button.OnClick().ListenerCount(), 1) << "the clone's listeners are its own";
}

}  // namespace
}  // namespace engine_test
