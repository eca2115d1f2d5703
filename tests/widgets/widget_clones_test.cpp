// Copies of objects carrying the joystick, the relays and the buttons (the
// item pool clones its templates): settings travel, callbacks and what a
// widget owns at run time do not.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "widgets/common_button.hpp"
#include "widgets/drag_event.hpp"
#include "widgets/joystick.hpp"
#include "widgets/physic_listen_2d.hpp"
#include "widgets/pointer_event.hpp"
#include "widgets/scale_button.hpp"
#include "widgets/stylized_button.hpp"
#include "widgets/text_link_click.hpp"
#include "widgets/ui_gray_switch.hpp"

namespace brem_test {
namespace {

// Builds one object carrying the widgets, gives them settings and callbacks, steps the world once,
// then instantiates a copy and compares it with what was set. The original is fully prepared
// before the copy is made, so each check on the copy tells what cloning itself carried over.
TEST(WidgetClones, SettingsTravelAndCallbacksStayWithTheOriginal) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  engine::GameObject& original = world.CreateGameObject("Widget");
  auto& image = original.AddComponent<engine::Image>();
  image.SetMaterial(std::make_shared<engine::Material>(nullptr));
  auto& stick = original.AddComponent<Brem::Joystick>();
  stick.maxRadius = 60;
  stick.dynamic = false;
  // The handlers here and below have empty bodies because they are never called; they only make
  // each delegate non-empty, so finding it empty on the copy means something.
  stick.OnValueChanged = Brem::Joystick::JoystickEvent::Make([](float, float) {});
  auto& pointer = original.AddComponent<PointerEvent>();
  pointer.PointDownDelegate =
      PointerEvent::DragDelegate::Make([](engine::PointerEventData&, engine::GameObject*) {});
  auto& drag = original.AddComponent<DragEvent>();
  drag.DragingDelegate = DragEvent::DragDelegate::Make([](engine::PointerEventData&) {});
  auto& listener = original.AddComponent<PhysicListen2D>();
  listener.CB_OnTriggerStay = PhysicListen2D::TriggerCallback::Make([](engine::Collider2D*) {});
  auto& links = original.AddComponent<TextLinkClick>();
  links.OnClickLink = TextLinkClick::LinkCallback::Make([](const std::string&, const std::string&) {});
  original.AddComponent<Brem::ScaleButton>().ScaleSize = 0.5f;
  // Nothing is set on this one, so the copy is checked only for having the component.
  original.AddComponent<Brem::StylizedButton>();
  auto& common = original.AddComponent<Brem::CommonButton>();
  int clicks = 0;
  common.mOnClick->AddListener(engine::UIEvent<>::Listener::Make([&clicks] { ++clicks; }));
  auto& gray = original.AddComponent<Brem::UIGraySwitch>();
  gray.mImage = engine::MakeHandle(&image);
  gray.mGray = "_Dim";
  // The step has to come before the copy: the gray switch must already hold its material, or the
  // null check on the copy would pass without proving anything.
  world.Step(0.02f);
  ASSERT_NE(gray.mMaterial, nullptr);

  engine::GameObject& copy = world.Instantiate(original);
  const auto& stick_copy = *copy.GetComponent<Brem::Joystick>();
  EXPECT_FLOAT_EQ(stick_copy.maxRadius, 60.0f);
  EXPECT_FALSE(stick_copy.dynamic);
  EXPECT_FALSE(stick_copy.OnValueChanged);
  EXPECT_FALSE(copy.GetComponent<PointerEvent>()->PointDownDelegate);
  EXPECT_FALSE(copy.GetComponent<DragEvent>()->DragingDelegate);
  EXPECT_FALSE(copy.GetComponent<PhysicListen2D>()->CB_OnTriggerStay);
  EXPECT_FALSE(copy.GetComponent<TextLinkClick>()->OnClickLink);
  EXPECT_FLOAT_EQ(copy.GetComponent<Brem::ScaleButton>()->ScaleSize, 0.5f);
  EXPECT_NE(copy.GetComponent<Brem::StylizedButton>(), nullptr);
  auto& common_copy = *copy.GetComponent<Brem::CommonButton>();
  // The copy has an event object of its own, yet the listener added to the original came with it:
  // one Invoke on the copy takes clicks from 0 to 1.
  EXPECT_NE(common_copy.mOnClick, common.mOnClick);
  common_copy.mOnClick->Invoke();
  EXPECT_EQ(clicks, 1);
  const auto& gray_copy = *copy.GetComponent<Brem::UIGraySwitch>();
  EXPECT_EQ(gray_copy.mGray, "_Dim");
  // The world is not stepped after the copy is made, so this sees the state cloning left: the
  // setting arrived, the material did not.
  EXPECT_EQ(gray_copy.mMaterial, nullptr);
}

}  // namespace
}  // namespace brem_test
