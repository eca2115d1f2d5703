// The input relays under the event system and the 2D physics step: the
// callbacks scripts set, what they receive, and when the relays clear them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/event_system.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/text.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/script_host.hpp"
#include "tools/tools.hpp"
#include "widgets/drag_event.hpp"
#include "widgets/lua_exports.hpp"
#include "widgets/physic_listen_2d.hpp"
#include "widgets/pointer_event.hpp"
#include "widgets/text_link_click.hpp"

namespace brem_test {
namespace {

using engine::Input;
using engine::Vector2;

// Length in seconds of one simulated frame. Touch and Lift each step the world once, so the event
// system sees every change of input before the next one is made.
constexpr float kFrame = 0.02f;

// Shared base of the relay fixtures: an event system, a canvas that can be raycast and a script
// host with the widget exports. A derived fixture puts its relay into the script's globals and
// installs callbacks that append to a script table named log; the tests then drive input or
// physics and compare that table as one string.
class RelayTest : public engine_test::UiTest {
 protected:
  RelayTest() {
    // Input is static state shared by all tests in the process, so it is reset both here and in
    // the destructor. With no mouse present, only touches produce pointer events and the logs hold
    // nothing else.
    Input::Reset();
    Input::SetMousePresent(false);
    canvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
  }
  ~RelayTest() override { Input::Reset(); }

  void Touch(int finger, Vector2 position) {
    Input::SetTouch(finger, position);
    world.Step(kFrame);
  }
  void Lift(int finger) {
    Input::EndTouch(finger);
    world.Step(kFrame);
  }
  // Joins the entries with spaces. The script must have created the log table first, since
  // concatenating nil is an error; an empty table gives an empty string.
  std::string Log() { return host.Eval<std::string>("return table.concat(log, ' ')"); }
  template <class T>
  std::shared_ptr<T> Keep(T& component) {
    // Shares ownership of the component, so a test can still read its callbacks after the engine
    // has destroyed the object.
    return std::static_pointer_cast<T>(component.shared_from_this());
  }

  engine::EventSystem& system = world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  engine::Canvas& canvas = MakeCanvas("Canvas");
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
};

class PointerEventTest : public RelayTest {
 protected:
  PointerEventTest() {
    // The raycaster needs a graphic to hit; a bare rect would receive no pointer events.
    target.GetGameObject().AddComponent<engine::Image>();
    host.Env().SetGlobal("relay", &relay);
    // Each entry holds the pointer id, the object's name and the press state as the relay reports
    // it during the callback, so the log also shows whether the state changed before or after the
    // call.
    host.Run(R"lua(
      log = {}
      local function note(kind)
        return function(data, object)
          log[#log + 1] = kind .. "(" .. data.pointerId .. " " .. object.name .. " " .. tostring(relay.IsPressd) .. ")"
        end
      end
      relay.PointEnterDelegate = note("enter")
      relay.PointerExitDelegate = note("exit")
      relay.ClickedDelegate = note("click")
      relay.PointDownDelegate = note("down")
      relay.PointUpDelegate = note("up"))lua");
  }

  engine::RectTransform& target = Box("Target", canvas.GetTransform(), {0, 0}, {100, 100});
  PointerEvent& relay = target.GetGameObject().AddComponent<PointerEvent>();
};

TEST_F(PointerEventTest, ScriptsHearEveryNotificationWithTheObjectAndThePressState) {
  // The point is the centre of the canvas, where the target sits. Finger 3 is used so that the
  // pointer id in the log cannot be mistaken for a default of 0.
  Touch(3, {400, 300});
  Lift(3);
  // The press state is already on when the down callback runs and already off when the up callback
  // runs. The exit comes last, because a lifted finger no longer hovers over anything.
  EXPECT_EQ(Log(),
            "enter(3 Target false) down(3 Target true) up(3 Target false) click(3 Target false) "
            "exit(3 Target false)");
}

TEST_F(PointerEventTest, AnUpWithoutADownStillCallsAndLeavesThePressOff) {
  // Calls the handler directly, as the event system would not send an up without a down. Fresh
  // event data carries the pointer id -1.
  auto data = std::make_shared<engine::PointerEventData>();
  relay.OnPointerUp(*data);
  EXPECT_EQ(Log(), "up(-1 Target false)");
  EXPECT_FALSE(relay.IsPressd());
}

TEST_F(PointerEventTest, DestructionClearsTheCallbacks) {
  const auto kept = Keep(relay);
  engine::Destroy(target.GetGameObject());
  // The component is read only after a step, which gives the destruction time to take effect.
  world.Step(kFrame);
  for (const PointerEvent::DragDelegate* delegate :
       {&kept->PointEnterDelegate, &kept->PointerExitDelegate, &kept->ClickedDelegate,
        &kept->PointDownDelegate, &kept->PointUpDelegate}) {
    EXPECT_FALSE(*delegate);
  }
}

class DragEventTest : public RelayTest {
 protected:
  DragEventTest() {
    target.GetGameObject().AddComponent<engine::Image>();
    host.Env().SetGlobal("relay", &relay);
    // Logs the horizontal position with each entry, which shows the frame a callback belongs to.
    // The position is a float, so it prints as 430.0.
    host.Run(R"lua(
      log = {}
      local function note(kind)
        return function(data) log[#log + 1] = kind .. "(" .. data.pointerId .. " " .. data.position.x .. ")" end
      end
      relay.DragBeginDelegate = note("begin")
      relay.DragingDelegate = note("drag")
      relay.DragEndDelegate = note("end"))lua");
  }

  engine::RectTransform& target = Box("Target", canvas.GetTransform(), {0, 0}, {400, 100});
  DragEvent& relay = target.GetGameObject().AddComponent<DragEvent>();
};

TEST_F(DragEventTest, ScriptsHearTheDragFromItsBeginToItsEnd) {
  Touch(0, {400, 300});
  Touch(0, {405, 300});  // within the drag threshold
  // 30 pixels from the press, past the threshold. The begin and the first drag both come in this
  // frame and both report 430; the 5-pixel move before it left no entry.
  Touch(0, {430, 300});
  Touch(0, {460, 300});
  // The end reports the last touched position, 460, since lifting brings no new one.
  Lift(0);
  EXPECT_EQ(Log(), "begin(0 430.0) drag(0 430.0) drag(0 460.0) end(0 460.0)");
}

TEST_F(DragEventTest, ClearAndDestructionClearTheCallbacks) {
  const auto kept = Keep(relay);
  // After Clear a full drag is made. A begin, drag or end callback left in place would add an
  // entry to the log.
  host.Run("relay:Clear()");
  Touch(0, {400, 300});
  Touch(0, {430, 300});
  Lift(0);
  EXPECT_EQ(Log(), "");
  // Sets one callback again, so that the destruction has something to clear.
  host.Run("relay.DragBeginDelegate = function() end");
  engine::Destroy(target.GetGameObject());
  world.Step(kFrame);
  EXPECT_FALSE(kept->DragBeginDelegate);
}

class PhysicListenTest : public RelayTest {
 protected:
  PhysicListenTest() {
    host.Env().SetGlobal("listener", &listener);
    // The enter callback also stores its collision record in the global kept, which lets a test
    // look at the record after the callback has returned.
    host.Run(R"lua(
      log = {}
      listener.CB_OnCollisionEnter = function(c)
        kept = c
        log[#log + 1] = "collision enter " .. c.gameObject.name .. "/" .. c.otherCollider.gameObject.name
      end
      listener.CB_OnCollisionExit = function(c) log[#log + 1] = "collision exit " .. c.collider.gameObject.name end
      listener.CB_OnTriggerEnter = function(other) log[#log + 1] = "trigger enter " .. other.gameObject.name end
      listener.CB_OnTriggerStay = function(other) log[#log + 1] = "trigger stay " .. other.gameObject.name end
      listener.CB_OnTriggerExit = function(other) log[#log + 1] = "trigger exit " .. other.gameObject.name end)lua");
  }

  // Makes a box collider on an object of its own. Boxes half a unit apart overlap and boxes five
  // units apart do not, and the tests move bodies between those two distances to start and end a
  // contact.
  engine::BoxCollider2D& Body(const std::string& name, Vector2 position, bool trigger = false) {
    engine::GameObject& object = world.CreateGameObject(name);
    object.GetTransform().SetPosition({position.x, position.y, 0});
    auto& collider = object.AddComponent<engine::BoxCollider2D>();
    collider.SetIsTrigger(trigger);
    return collider;
  }

  engine::BoxCollider2D& self = Body("Self", {0, 0});
  PhysicListen2D& listener = self.GetGameObject().AddComponent<PhysicListen2D>();
};

TEST_F(PhysicListenTest, ContactsOfThePhysicsStepReachTheCallbacks) {
  engine::BoxCollider2D& rock = Body("Rock", {0.5f, 0});
  world.Step(kFrame);
  rock.GetTransform().SetPosition({5, 0, 0});
  world.Step(kFrame);
  // A trigger reports through the trigger callbacks instead of the collision ones. Its first step
  // gives the enter, the second the stay, and the step after it moves away the exit.
  engine::BoxCollider2D& zone = Body("Zone", {0, 0.5f}, true);
  world.Step(kFrame);
  world.Step(kFrame);
  zone.GetTransform().SetPosition({0, 5, 0});
  world.Step(kFrame);
  // In the record, gameObject and collider belong to the other body, Rock, and otherCollider is
  // the listener's own. The frames without a change in the solid contact add no entry.
  EXPECT_EQ(Log(),
            "collision enter Rock/Self collision exit Rock trigger enter Zone trigger stay Zone "
            "trigger exit Zone");
}

TEST_F(PhysicListenTest, ARecordKeptByAScriptReadsNoneOnceTheColliderIsGone) {
  engine::BoxCollider2D& rock = Body("Rock", {0.5f, 0});
  world.Step(kFrame);
  engine::Destroy(rock.GetGameObject());
  world.Step(kFrame);
  world.Step(kFrame);
  // The record must look its collider up at each read: once Rock is gone every field that leads to
  // it is nil, while the side that still exists goes on naming Self.
  EXPECT_TRUE(
      host.Eval<bool>("return kept.collider == nil and kept.gameObject == nil and kept.transform == nil"));
  EXPECT_EQ(host.Eval<std::string>("return kept.otherCollider.gameObject.name"), "Self");
}

TEST_F(PhysicListenTest, OnlyClearCallbackClearsTheCallbacks) {
  host.Run("listener:ClearCallback()");
  for (bool set :
       {static_cast<bool>(listener.CB_OnCollisionEnter), static_cast<bool>(listener.CB_OnCollisionExit),
        static_cast<bool>(listener.CB_OnTriggerEnter), static_cast<bool>(listener.CB_OnTriggerExit),
        static_cast<bool>(listener.CB_OnTriggerStay)}) {
    EXPECT_FALSE(set);
  }
  // A new contact after the clearing shows that the relay copes with empty callbacks and calls
  // nothing.
  Body("Rock", {0.5f, 0});
  world.Step(kFrame);
  EXPECT_EQ(Log(), "");

  // Unlike the pointer and drag relays, this one keeps its callbacks when it is destroyed. One is
  // set again here so that there is something left to find.
  listener.CB_OnTriggerStay = PhysicListen2D::TriggerCallback::Make([](engine::Collider2D*) {});
  const auto kept = Keep(listener);
  engine::Destroy(self.GetGameObject());
  world.Step(kFrame);
  EXPECT_TRUE(kept->CB_OnTriggerStay);
}

// Links hit-tested through the UI camera: the canvas is drawn by a camera,
// so a screen point only lands on the right glyph through that camera.
class TextLinkClickTest : public RelayTest {
 protected:
  // The camera, label and clicker members are complete before this body runs. The lookup hands out
  // the address of the camera member's object, and the destructor removes it before the fixture
  // goes.
  TextLinkClickTest() {
    Brem::Tools::SetUICameraLookup([this] { return &camera; });
    // The tags are not drawn, so the visible text is "abcd ef". At 10 pixels a glyph from x = 300,
    // a covers 300 to 310, the link's c and d cover 320 to 340, and f covers 360 to 370.
    label.SetText("ab<link=\"gift\">cd</link> ef");
    label.SetFontSize(20);
    host.Env().SetGlobal("clicker", &clicker);
    host.Run(R"lua(
      log = {}
      clicker.OnClickLink = function(id, text) log[#log + 1] = id .. "=" .. text end)lua");
    world.Step(kFrame);
  }
  ~TextLinkClickTest() override { Brem::Tools::SetUICameraLookup(nullptr); }

  engine::Camera& camera = MakeCamera("UICamera", {0, 0, -10});
  engine::Canvas& cameraCanvas = MakeCanvas("CameraCanvas", engine::RenderMode::ScreenSpaceCamera, &camera);
  engine::GraphicRaycaster& raycaster = cameraCanvas.GetGameObject().AddComponent<engine::GraphicRaycaster>();
  // Glyphs 10 pixels wide from x = 300, on the line from y = 300 to 320.
  engine::RectTransform& box = Box("Label", cameraCanvas.GetTransform(), {0, 0}, {200, 40});
  engine::Text& label = box.GetGameObject().AddComponent<engine::Text>();
  TextLinkClick& clicker = box.GetGameObject().AddComponent<TextLinkClick>();
  // Declared last, but still built before the constructor's body, so it also captures what the
  // set-up step logs. A test that expects one record therefore needs a silent set-up.
  test_support::LogCapture capture;
};

TEST_F(TextLinkClickTest, AClickOnALinkCallsWithItsIdAndTextAndLogsIt) {
  // Lands on the c, which covers 320 to 330, at half the height of the line.
  Touch(0, {325, 310});
  Lift(0);
  EXPECT_EQ(Log(), "gift=cd");
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, framework::LogLevel::Debug);
  EXPECT_EQ(records[0].message, "TextLinkClick: link gift \"cd\"");
}

TEST_F(TextLinkClickTest, AClickOutsideEveryLinkCallsNothing) {
  // One tap on the a before the link and one on the f after it. Both hit the label, so only the
  // link test can reject them, and a rejected click is not logged either.
  for (const Vector2 point : {Vector2{305, 310}, Vector2{365, 310}}) {
    Touch(0, point);
    Lift(0);
  }
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(capture.Records().empty());
}

TEST_F(TextLinkClickTest, WithoutItsTextAClickOnlyLogs) {
  engine::RectTransform& plain = Box("Plain", cameraCanvas.GetTransform(), {0, -100}, {100, 40});
  // The image stands in for the text as the graphic that the raycaster hits; without one the click
  // would not reach the component.
  plain.GetGameObject().AddComponent<engine::Image>();
  auto& lone = plain.GetGameObject().AddComponent<TextLinkClick>();
  // The callback fails the test if it runs, which shows that the missing text is noticed before
  // any call is made.
  lone.OnClickLink = TextLinkClick::LinkCallback::Make(
      [](const std::string&, const std::string&) { ADD_FAILURE() << "called without a text"; });
  world.Step(kFrame);
  // The box sits 100 below the canvas centre at (400, 300), hence y = 200.
  Touch(0, {400, 200});
  Lift(0);
  const auto records = capture.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, framework::LogLevel::Debug);
  EXPECT_EQ(records[0].message, "TextLinkClick: no text component on Plain");
}

}  // namespace
}  // namespace brem_test
