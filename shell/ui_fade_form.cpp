#include "shell/ui_fade_form.hpp"

#include <algorithm>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"

namespace Brem {

void UIFadeForm::Begin() {
  FadeInTime = -1.0f;
  FadeOutTime = -1.0f;
  InOut = false;
  CurColor = CoverColor();
  SetText("");
  GetGameObject().SetActive(true);
}

void UIFadeForm::FadeIn(float time, engine::Color color) {
  Begin();
  CurTime = FadeInTime = time;
  FadeInColor = color;
  State = UIFadeState::FadeIning;
}

void UIFadeForm::FadeOut(float time, engine::Color color) {
  Begin();
  CurTime = FadeOutTime = time;
  FadeOutColor = color;
  State = UIFadeState::FadeOuting;
}

void UIFadeForm::FadeInOut(float inTime, engine::Color inColor, float outTime, engine::Color outColor) {
  Begin();
  FadeInColor = inColor;
  FadeInTime = inTime;
  FadeOutTime = outTime;
  CurTime = inTime;
  InOut = true;
  FadeOutColor = outColor;
  State = UIFadeState::FadeIning;
}

void UIFadeForm::SetCurColor(float r, float b, float g, float a) {
  CurColor = engine::Color(r, g, b, a);
  SetCoverColor(CurColor);
}

void UIFadeForm::SetText(std::string text) {
  if (engine::Text* tip = mTip.Get()) {
    tip->SetText(std::move(text));
  }
}

void UIFadeForm::Update() {
  switch (State) {
    case UIFadeState::FadeIning:
      if (Advance(FadeInTime, FadeInColor)) {
        FadeInTime = -1.0f;
        State = UIFadeState::FadeIn;
      }
      break;
    case UIFadeState::FadeIn:
      if (InOut) {
        InOut = false;
        State = UIFadeState::FadeOuting;
        CurTime = FadeOutTime;
      }
      break;
    case UIFadeState::FadeOuting:
      if (Advance(FadeOutTime, FadeOutColor)) {
        FadeOutTime = -1.0f;
        State = UIFadeState::None;
        GetGameObject().SetActive(false);
      }
      break;
    case UIFadeState::None:
      break;
  }
}

bool UIFadeForm::Advance(float duration, engine::Color target) {
  CurTime -= GetWorld().GetTime().delta_time;
  if (CurTime <= 0.0f) {
    CurTime = -1.0f;
    CurColor = target;
    SetCoverColor(target);
    return true;
  }
  const float t = std::clamp(CurTime / duration, 0.0f, 1.0f);
  SetCoverColor(engine::Color(target.r + (CurColor.r - target.r) * t, target.g + (CurColor.g - target.g) * t,
                              target.b + (CurColor.b - target.b) * t,
                              target.a + (CurColor.a - target.a) * t));
  return false;
}

engine::Color UIFadeForm::CoverColor() const {
  const engine::Image* cover = mBG.Get();
  return cover != nullptr ? cover->GetColor() : CurColor;
}

void UIFadeForm::SetCoverColor(engine::Color color) {
  if (engine::Image* cover = mBG.Get()) {
    cover->SetColor(color);
  }
}

}  // namespace Brem
