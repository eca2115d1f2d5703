#include "widgets/common_button.hpp"

#include "lua_host/ui_extension.hpp"
#include "platform/engine/game_object.hpp"

namespace Brem {

namespace {

bool IsPrimary(const engine::PointerEventData& event) {
  return event.button == engine::InputButton::Left;
}

}  // namespace

void CommonButton::Start() {
  engine::GameObject& object = GetGameObject();
  engine::CanvasGroup* group = object.GetComponent<engine::CanvasGroup>();
  mCanvasGroup = engine::MakeHandle(group != nullptr ? group : &object.AddComponent<engine::CanvasGroup>());
}

void CommonButton::FadeTo(float alpha) {
  StopAllRoutines();
  if (engine::CanvasGroup* group = mCanvasGroup.Get()) {
    StartRoutine(UIExtension::FadeToAlpha(*group, alpha, FadeTime, nullptr));
  }
}

void CommonButton::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = mCanvasGroup.Get()) {
    group->SetAlpha(alpha);
  }
}

void CommonButton::OnPointerEnter(engine::PointerEventData& event) {
  if (IsPrimary(event)) {
    FadeTo(OnHoverAlpha);
    mOnHover->Invoke();
  }
}

void CommonButton::OnPointerExit(engine::PointerEventData& event) {
  if (IsPrimary(event)) {
    FadeTo(1.0f);
  }
}

void CommonButton::OnPointerDown(engine::PointerEventData& event) {
  if (IsPrimary(event)) {
    SetAlpha(OnClickAlpha);
    mOnClick->Invoke();
  }
}

void CommonButton::OnPointerUp(engine::PointerEventData& event) {
  if (IsPrimary(event)) {
    SetAlpha(OnHoverAlpha);
  }
}

void CommonButton::OnDisable() {
  // Routines outlive a disabled component; a running fade would undo this.
  StopAllRoutines();
  SetAlpha(1.0f);
}

}  // namespace Brem
