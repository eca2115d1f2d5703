// Every widget reaches templates through the component-type registry and
// scripts through the binding.

#include "widgets/lua_exports.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/script_host.hpp"
#include "widgets/blur_shader.hpp"
#include "widgets/common_button.hpp"
#include "widgets/joystick.hpp"
#include "widgets/lightning_chain.hpp"
#include "widgets/outline_script.hpp"
#include "widgets/scale_button.hpp"
#include "widgets/text_link_click.hpp"
#include "widgets/ui_gray_switch.hpp"

namespace brem_test {
namespace {

// Checks each name through two separate lookups, the engine's component registry and the script
// environment, because a widget could be present in one and absent from the other.
TEST(WidgetsExports, ComponentsAreRegisteredAndShadersExist) {
  // Built before the loop because its registration function is the only thing in this test that
  // makes the component names and both shaders known.
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  for (const char* name : {"Brem.GuideMask", "Brem.OutlineScript", "Brem.LightningChain", "Brem.BlurEffect",
                           "Brem.ReplaceMaterial", "Brem.SpriteAtlasLoader", "Brem.Joystick", "PointerEvent",
                           "DragEvent", "PhysicListen2D", "TextLinkClick", "Brem.ScaleButton",
                           "Brem.StylizedButton", "Brem.CommonButton", "Brem.UIGraySwitch"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(engine::ComponentTypes::Find(name), nullptr);
    // The name is pasted into the chunk as an expression: "Brem.GuideMask" becomes a field lookup
    // in the table Brem, while "PointerEvent" is looked up as a plain global.
    EXPECT_TRUE(host.Eval<bool>(std::string("return ") + name + " ~= nil"));
  }
  // Shaders live in a lookup of their own, so the loop above would not notice one that was never
  // registered.
  EXPECT_NE(engine::Shader::Find(Brem::OutlineScript::kShaderName), nullptr);
  EXPECT_NE(engine::Shader::Find(Brem::kBlurShaderName), nullptr);
}

TEST(WidgetsExports, ScriptsSetTheLightningProperties) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  auto& chain = world.CreateGameObject("Bolt").AddComponent<Brem::LightningChain>();
  // Declared after the world and therefore destroyed before it, so the script global set on the
  // next line cannot outlive the component it points to.
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  host.Env().SetGlobal("bolt", &chain);
  // Writes go through the script properties and the sum reads two of them back: 1 + 3 = 4.
  // RefreshData runs after the receiver has been moved, so the derived values checked next belong
  // to the new position.
  EXPECT_EQ(host.Eval<int>(R"lua(
    bolt.LineVertexCount = 1
    bolt.RandomSeed = 3
    bolt._receiverPosition = Engine.Vector3(0, 4, 0)
    bolt:RefreshData()
    return bolt.LineVertexCount + bolt.RandomSeed)lua"),
            4);
  // Read on the C++ side to show that the script changed the component itself. The receiver at (0,
  // 4, 0) gives a distance of 4.
  EXPECT_FLOAT_EQ(chain._Distance, 4.0f);
  // The derived values reach scripts, read-only.
  EXPECT_FLOAT_EQ(host.Eval<float>("return bolt._Distance + bolt._Axis0.y + bolt._Point1.y + bolt._Seed"), 12.0f);
  // pcall returns false plus a message when the assignment raises an error. The extra parentheses
  // cut that to the first value, so Eval receives a single bool.
  EXPECT_FALSE(host.Eval<bool>("return (pcall(function() bolt._Distance = 1 end))"));
  EXPECT_FLOAT_EQ(chain._Distance, 4.0f);
  // A count past the line's limit is a script error and leaves the count as it was.
  EXPECT_FALSE(host.Eval<bool>("return (pcall(function() bolt.LineVertexCount = 2147483647 end))"));
  // Compared with the 1 set by the first chunk: a refused assignment must not leave a partly
  // applied count behind.
  EXPECT_EQ(chain.LineVertexCount(), 1);
  // Drawing after the refused count shows the component still works with the old one: a count of 1
  // yields two template entries.
  chain.Draw(0.5f);
  EXPECT_EQ(chain.Template().size(), 2u);
}

// Both wait objects are created from scripts with a nil animator, so their fields can be checked
// without a running animation. The sum is 7 + 2 from the first object and 5 + 3 from the second,
// 17 in all, where the 3 is the layer written after construction.
TEST(WidgetsExports, ScriptsReadAndWriteTheWaitFields) {
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  EXPECT_EQ(host.Eval<int>(R"lua(
    local done = Brem.WaitForAnimationDone(nil, 7, 2)
    local state = Brem.WaitForAnimatorState(nil, 5)
    state.layer = 3
    assert(done.animator == nil and not done.animationStarted and done.lastTime == 0)
    return done.layer + done.stateNameHash + state.stateHash + state.layer)lua"),
            17);
}

TEST(WidgetsExports, ScriptsDriveTheJoystick) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  auto& stick = world.CreateGameObject("Stick").AddComponent<Brem::Joystick>();
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  host.Env().SetGlobal("stick", &stick);
  // The first assert pins the defaults before anything is written; comparing activatedAxis with -1
  // works because the enum reaches scripts as a number. The script name DynamicJoystick maps to
  // the C++ field dynamic, which is why the checks below use another name.
  host.Run(R"lua(
    assert(stick.activatedAxis == -1 and not stick.IsDraging and stick.DynamicJoystick)
    stick.activatedAxis = Brem.Joystick.Direction.Vertical
    stick.maxRadius = 80
    stick.DynamicJoystick = false
    stick.OnPointerUp = function(angle, distance) upped = angle + distance + 1 end)lua");
  EXPECT_EQ(stick.activatedAxis, Brem::Joystick::Direction::Vertical);
  EXPECT_FLOAT_EQ(stick.maxRadius, 80.0f);
  EXPECT_FALSE(stick.dynamic);
  // Calls the script function through the C++ delegate. With 0 and 0 it stores 0 + 0 + 1, so a
  // result of 1 proves that the call arrived and not merely that a number was zero.
  stick.OnPointerUp(0, 0);
  EXPECT_EQ(host.Eval<int>("return upped"), 1);
  // Clear has to drop the script function held by the delegate, which then tests as empty.
  host.Run("stick:Clear()");
  EXPECT_FALSE(stick.OnPointerUp);
}

TEST(WidgetsExports, ScriptsReachTheButtonsMembers) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  // All three widgets sit on one object, so each is exposed to the script under its own global.
  engine::GameObject& object = world.CreateGameObject("Button");
  auto& common = object.AddComponent<Brem::CommonButton>();
  auto& scale = object.AddComponent<Brem::ScaleButton>();
  auto& gray = object.AddComponent<Brem::UIGraySwitch>();
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  host.Env().SetGlobal("common", &common);
  host.Env().SetGlobal("scale", &scale);
  host.Env().SetGlobal("gray", &gray);
  // The listener is only added here, not run. The three constants are read from the class table
  // Brem.CommonButton rather than from an instance, and they must add up to 1.6.
  EXPECT_FLOAT_EQ(host.Eval<float>(R"lua(
    common.mOnClick:AddListener(function() clicked = true end)
    scale.ScaleSize = 0.5
    scale.interactable = false
    gray.mGray = "_Grey"
    return Brem.CommonButton.FadeTime + Brem.CommonButton.OnHoverAlpha + Brem.CommonButton.OnClickAlpha)lua"),
                  1.6f);
  // Invoking the event directly avoids simulating a pointer. The listener sets a script global,
  // which is how a later chunk can see that it ran.
  common.mOnClick->Invoke();
  EXPECT_TRUE(host.Eval<bool>("return clicked"));
  EXPECT_FLOAT_EQ(scale.ScaleSize, 0.5f);
  EXPECT_FALSE(scale.Interactable());
  EXPECT_EQ(gray.mGray, "_Grey");
}

// Each ref is a path from the root object, as in "Back/Knob", even when it is written on a nested
// object such as Fire. The mOnClick entry also names a component and a method, and its target,
// Brem.StylizedButton, is listed after the button that refers to it.
constexpr const char* kWidgets = R"({
  "version": 1,
  "root": {"name": "Pad", "components": [
      {"type": "Engine.RectTransform"},
      {"type": "Engine.Image"},
      {"type": "Brem.Joystick", "properties": {"backGround": {"ref": "Back"}, "handle": {"ref": "Back/Knob"},
          "dynamic": false, "maxRadius": 80, "ShowUi": false, "activatedAxis": "Horizontal"}},
      {"type": "PointerEvent"}, {"type": "DragEvent"}, {"type": "PhysicListen2D"},
      {"type": "Engine.Text"}, {"type": "TextLinkClick", "properties": {"text": {"ref": ""}}}],
    "children": [
      {"name": "Back", "components": [{"type": "Engine.RectTransform"}],
       "children": [{"name": "Knob", "components": [{"type": "Engine.RectTransform"}]}]},
      {"name": "Fire", "components": [
          {"type": "Engine.RectTransform"}, {"type": "Engine.Image"}, {"type": "Engine.CanvasGroup"},
          {"type": "Brem.ScaleButton", "properties": {"ScaleSize": 0.9, "ScaleSmallTime": 0.2, "ScaleRevertTime": 0.3}},
          {"type": "Brem.CommonButton", "properties": {"mCanvasGroup": {"ref": "Fire"}},
           "events": {"mOnClick": [{"ref": "Fire", "component": "Brem.StylizedButton", "method": "UpdateTransition"}]}},
          {"type": "Brem.StylizedButton"},
          {"type": "Brem.UIGraySwitch", "properties": {"mImage": {"ref": "Fire"}, "mGray": "_Dim"}}]}]}
})";

TEST(WidgetsExports, TemplatesHoldTheWidgetsFields) {
  test_support::ScopedProcessSettings settings;
  // Created before the template is loaded, since the component type names in the JSON are resolved
  // through what it registers.
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  engine::World world;
  const engine::SceneTemplate pad = engine::SceneTemplate::Load("pad", kWidgets);
  engine::GameObject& copy = pad.Instantiate(world);
  const auto& stick = *copy.GetComponent<Brem::Joystick>();
  // Compared with children of the instantiated copy, so a reference that still pointed outside the
  // copy would fail.
  EXPECT_EQ(stick.backGround.Get(), copy.GetTransform().Find("Back"));
  EXPECT_EQ(stick.handle.Get(), copy.GetTransform().Find("Back/Knob"));
  EXPECT_FALSE(stick.dynamic);
  EXPECT_FLOAT_EQ(stick.maxRadius, 80.0f);
  EXPECT_FALSE(stick.ShowUi);
  // The JSON gives the axis as the string "Horizontal", which must arrive as the enum value.
  EXPECT_EQ(stick.activatedAxis, Brem::Joystick::Direction::Horizontal);
  EXPECT_EQ(copy.GetComponent<TextLinkClick>()->text.Get(), copy.GetComponent<engine::Text>());
  // Find's result is dereferenced at once, so this path must match the child's name in the
  // template.
  engine::GameObject& fire = copy.GetTransform().Find("Fire")->GetGameObject();
  const auto& scale = *fire.GetComponent<Brem::ScaleButton>();
  // One sum covers three fields: 0.9 + 0.2 + 0.3 = 1.4.
  EXPECT_FLOAT_EQ(scale.ScaleSize + scale.ScaleSmallTime + scale.ScaleRevertTime, 1.4f);
  auto& common = *fire.GetComponent<Brem::CommonButton>();
  // The ref names only the object Fire; the field's type selects the component on it, a
  // CanvasGroup here and an Image for mImage below.
  EXPECT_EQ(common.mCanvasGroup.Get(), fire.GetComponent<engine::CanvasGroup>());
  // The single listener comes from the template's events block, as no code here adds one.
  EXPECT_EQ(common.mOnClick->ListenerCount(), 1);
  const auto& gray = *fire.GetComponent<Brem::UIGraySwitch>();
  EXPECT_EQ(gray.mImage.Get(), fire.GetComponent<engine::Image>());
  EXPECT_EQ(gray.mGray, "_Dim");
}

}  // namespace
}  // namespace brem_test
