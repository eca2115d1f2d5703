/*
 * Opens and closes forms through the UI component and builds the frame-stepped fades. FadeToAlpha
 * and SmoothValue run the same Smooth coroutine with their own getter and setter, so timing and
 * lifetime checks sit in one place. The target is held by handle because it can be destroyed while
 * the routine waits for the next frame.
 */
#include "lua_host/ui_extension.hpp"

#include <algorithm>
#include <stdexcept>

#include "lua_host/lua_ui_form_logic.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/ui_component.hpp"

namespace Brem {

namespace {

framework::UIComponent& UI() {
  auto* ui = framework::GameEntry::GetComponent<framework::UIComponent>();
  if (ui == nullptr) {
    throw std::logic_error("there is no UI manager");
  }
  return *ui;
}

// Steps VALUE of the object behind TARGET towards GOAL.
template <class T, class Get, class Set>
engine::Routine Smooth(engine::Handle<T> target, float goal, float duration, Get get, Set set,
                       engine::Callback<void()> done) {
  if (!target) {
    co_return;
  }
  // The start is read once and each step is computed from it, so rounding does not build up. From
  // 0.2 to 1.0 over 0.5 s, a first step of 0.1 s sets 0.2 + 0.2 * 0.8 = 0.36.
  const float start = get(*target.Get());
  float t = 0.0f;
  // A duration of 0 or less skips the loop, which avoids the division and sets the goal without
  // waiting a frame.
  while (t < duration) {
    t += target->GetWorld().GetTime().delta_time;
    set(*target.Get(), start + std::clamp(t / duration, 0.0f, 1.0f) * (goal - start));
    co_await engine::EndOfFrame();
    // The handle is tested after each wait, before the target is touched again; a target that is
    // gone ends the routine without calling DONE.
    if (!target) {
      co_return;
    }
  }
  set(*target.Get(), goal);
  if (done) {
    done();
  }
}

}  // namespace

int UIExtension::Open(const std::string& name, const std::string& group, std::any userdata) {
  return UI().OpenUIForm(name, group, 0, false, std::move(userdata));
}

void UIExtension::CloseUIForm(LuaUIFormLogic& form) { UI().CloseUIForm(form); }

engine::Routine UIExtension::FadeToAlpha(engine::CanvasGroup& group, float alpha, float duration,
                                         engine::Callback<void()> CoOver) {
  return Smooth(
      engine::MakeHandle(&group), alpha, duration, [](const engine::CanvasGroup& g) { return g.Alpha(); },
      [](engine::CanvasGroup& g, float value) { g.SetAlpha(value); }, std::move(CoOver));
}

engine::Routine UIExtension::SmoothValue(engine::Slider& slider, float value, float duration) {
  return Smooth(
      engine::MakeHandle(&slider), value, duration, [](const engine::Slider& s) { return s.Value(); },
      [](engine::Slider& s, float v) { s.SetValue(v); }, nullptr);
}

void AddUIExtensionFormMembers(scripting::StaticClass& type) {
  type.Static("Open", &UIExtension::Open, scripting::Defaults(std::any()))
      .Static("CloseUIForm", &UIExtension::CloseUIForm)
      .Static("FadeToAlpha", &UIExtension::FadeToAlpha, scripting::Defaults(engine::Callback<void()>()))
      .Static("SmoothValue", &UIExtension::SmoothValue);
}

}  // namespace Brem
