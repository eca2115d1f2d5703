#pragma once

#include <string>

#include "platform/engine/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/text.hpp"

namespace Brem {

enum class UIFadeState {
  None = 0,
  FadeIning = 1,   // moving towards the fade-in colour
  FadeIn = 2,      // covered
  FadeOuting = 3,  // moving towards the fade-out colour
};

// A full-screen coloured cover with a tip line that fades its colour in, out,
// or in and then out, linearly in scaled frame time from the colour the cover
// had when the fade began.
class UIFadeForm final : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "UIFadeForm"; }

  // −1 when none is pending.
  float FadeInTime = -1.0f;
  float FadeOutTime = -1.0f;
  engine::Color FadeInColor;
  engine::Color FadeOutColor;
  // Seconds left in the running fade.
  float CurTime = -1.0f;
  engine::Handle<engine::Image> mBG;
  engine::Handle<engine::Text> mTip;
  // The colour the running fade started from.
  engine::Color CurColor;
  UIFadeState State = UIFadeState::None;
  // A fade-out follows the fade-in.
  bool InOut = false;

  void FadeIn(float time, engine::Color color);
  void FadeOut(float time, engine::Color color);
  void FadeInOut(float inTime, engine::Color inColor, float outTime, engine::Color outColor);
  // The channels come as red, blue, green, alpha.
  void SetCurColor(float r, float b, float g, float a);
  void SetText(std::string text);
  const engine::Handle<engine::Text>& GetTipText() const noexcept { return mTip; }
  int GetFadeStatus() const noexcept { return static_cast<int>(State); }

 protected:
  void Update() override;

 private:
  void Begin();
  engine::Color CoverColor() const;
  void SetCoverColor(engine::Color color);
  // Moves the cover from CurColor towards target; true once it got there.
  bool Advance(float duration, engine::Color target);
};

}  // namespace Brem
