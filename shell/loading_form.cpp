/*
 * Drives the loading screen's bars, texts and backgrounds through handles that are resolved at
 * each use, so an element that is not there is skipped. SetProgress moves the main bar and starts
 * or stops the activity bar, whose fill is a tween that starts its successor on completion.
 * auto_tweener_ holds the current fill and is also the sign that this chain is on. Awake picks the
 * background, OnEnable reads the tip interval and Update counts frame time towards the next tip. A
 * script delegate, when set, replaces the whole of SetProgress or Reset.
 */
#include "shell/loading_form.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "platform/engine/player_prefs.hpp"
#include "platform/engine/random.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/text_format.hpp"
#include "sdk/sdk_helper.hpp"
#include "shell/game.hpp"

namespace Brem {

namespace {

constexpr float kBarMoveSeconds = 0.1f;

// Moves the slider's value; the slider is the tween's target, so that all
// animations on it can be killed at once.
std::shared_ptr<engine::Tween> MoveSlider(const engine::Handle<engine::Slider>& slider, float end,
                                          float duration) {
  // Both callbacks look the bar up again on every call, as it may go away while the tween runs.
  auto tween = engine::Tweens::To(
      [slider] {
        const engine::Slider* bar = slider.Get();
        return bar != nullptr ? bar->Value() : 0.0f;
      },
      [slider](float value) {
        if (engine::Slider* bar = slider.Get()) {
          bar->SetValue(value);
        }
      },
      end, duration);
  tween->SetTarget(slider.Get());
  return tween;
}

void SetText(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* element = text.Get()) {
    element->SetText(std::move(value));
  }
}

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* target = object.Get()) {
    target->SetActive(shown);
  }
}

// The background each channel shows; every other channel shows bg_cn and
// its notice.
enum class Background { Cn, Tr, Jp, Kr, En };

// The match is exact: "AD_JP" gives Jp, while "ad_jp" falls through to Cn.
Background BackgroundOf(std::string_view channel) {
  static constexpr std::array<std::pair<std::string_view, Background>, 8> kChannels{{
      {"IOS_EN", Background::En},
      {"AD_EN", Background::En},
      {"IOS_TR", Background::Tr},
      {"AD_TR", Background::Tr},
      {"IOS_JP", Background::Jp},
      {"AD_JP", Background::Jp},
      {"IOS_KR", Background::Kr},
      {"AD_KR", Background::Kr},
  }};
  for (const auto& [name, background] : kChannels) {
    if (name == channel) {
      return background;
    }
  }
  return Background::Cn;
}

}  // namespace

void LoadingForm::SetProgress(float progress, std::string description, bool enableAuto) {
  if (setProgressDelegate) {
    setProgressDelegate(engine::MakeHandle(FindGameObject()), progress, std::move(description), enableAuto);
    return;
  }
  MoveSlider(mProgressSlider, progress, kBarMoveSeconds);
  SetText(mDescriptionText, std::move(description));
  if (enableAuto) {
    // A running chain is left alone, so frequent progress reports do not throw the activity bar
    // back to zero each time.
    if (auto_tweener_) {
      return;
    }
    ShowAutoBar(true);
    OnAutoDone();
    return;
  }
  // The pointer is dropped as well as the tween killed; otherwise the next call with enableAuto
  // would take the chain as running and start no fill.
  if (auto_tweener_) {
    auto_tweener_->Kill();
    auto_tweener_.reset();
  }
  ShowAutoBar(false);
}

void LoadingForm::OnAutoDone() {
  // A script's call while a fill runs restarts it: a second chain could not be
  // stopped.
  if (auto_tweener_) {
    auto_tweener_->Kill();
  }
  // MoveSlider starts from the bar's present value, so without this the second fill would run from
  // 1 to 1.
  if (engine::Slider* bar = AutoSlider.Get()) {
    bar->SetValue(0.0f);
  }
  const float duration = engine::Random::Default().Range(AutoTimeRange.x, AutoTimeRange.y);
  auto tween = MoveSlider(AutoSlider, 1.0f, duration);
  // The callbacks hold a handle instead of this, so that a tween still running after the form is
  // gone finds null.
  const engine::Handle<LoadingForm> self = engine::MakeHandle(this);
  tween->OnUpdate([self] {
    if (LoadingForm* form = self.Get()) {
      form->OnAutoUpdate();
    }
  });
  tween->OnComplete([self] {
    if (LoadingForm* form = self.Get()) {
      form->OnAutoDone();
    }
  });
  auto_tweener_ = std::move(tween);
  // Sets the label at once, so that it does not show the last fill's percentage until the first
  // update.
  SetText(AutoTxt, AutoText());
}

void LoadingForm::OnAutoUpdate() {
  SetText(AutoTxt, AutoText());
}

void LoadingForm::SetAutoProgress(float progress, std::string description) {
  ShowAutoBar(true);
  SetText(AutoTxt, std::move(description));
  MoveSlider(AutoSlider, progress, kBarMoveSeconds);
}

void LoadingForm::Reset() {
  if (resetDelegate) {
    resetDelegate(engine::MakeHandle(FindGameObject()));
    return;
  }
  if (auto_tweener_) {
    auto_tweener_->Kill();
    auto_tweener_.reset();
  }
  if (engine::Slider* bar = mProgressSlider.Get()) {
    // A move begun by SetProgress may still be running and would write over the zero. Killing by
    // target finds it because MoveSlider made the slider its target.
    engine::Tweens::Kill(bar);
    bar->SetValue(0.0f);
  }
  SetText(mDescriptionText, "");
}

void LoadingForm::SetVersion(std::string version) {
  SetText(versionText, std::move(version));
}

void LoadingForm::Awake() {
  ChooseBackground();
}

void LoadingForm::OnEnable() {
  engine::Text* tips = mTipsText.Get();
  // A zero interval switches Update off, which then never touches the missing text.
  if (tips == nullptr) {
    mTipsInterval = 0.0f;
    return;
  }
  // Read on each enable, so a changed preference counts from the next time the form is shown. Zero
  // or less hides the tips.
  mTipsInterval = engine::PlayerPrefs::Default().GetFloat(kTipsIntervalKey, kDefaultTipsInterval);
  const bool shown = mTipsInterval > 0.0f;
  tips->GetGameObject().SetActive(shown);
  if (shown) {
    UpdateTips();
  }
}

void LoadingForm::Update() {
  if (mTipsInterval <= 0.0f) {
    return;
  }
  mTipsTime += GetWorld().GetTime().delta_time;
  // The overshoot is dropped: with an interval of 2.5 and frames of 1 second, the tip changes at 3
  // and the count restarts at 0, not 0.5.
  if (mTipsTime >= mTipsInterval) {
    UpdateTips();
  }
}

void LoadingForm::ChooseBackground() {
  SetShown(cn_notice, false);
  const Background shown = BackgroundOf(SDKHelper::getChannel());
  const std::array<std::pair<const GameObjectHandle*, Background>, 5> backgrounds{{
      {&bg_cn, Background::Cn},
      {&bg_tr, Background::Tr},
      {&bg_jp, Background::Jp},
      {&bg_kr, Background::Kr},
      {&bg_en, Background::En},
  }};
  // Sets all five, so that one left active in the template is hidden too.
  for (const auto& [object, background] : backgrounds) {
    SetShown(*object, background == shown);
  }
  if (shown == Background::Cn) {
    SetShown(cn_notice, true);
  }
}

void LoadingForm::UpdateTips() {
  mTipsTime = 0.0f;
  // The upper bound is exclusive: the call passes 1 and 8 for tips 1 to 7.
  const int n = engine::Random::Default().Range(1, kTipCount + 1);
  const std::string key = framework::Format("Tips.{0}", n);
  std::string tip;
  // Without the localization component or the key, the tip line is cleared instead of showing the
  // key.
  if (const framework::LocalizationComponent* localization = Game::Localization.Get();
      localization != nullptr && localization->Manager().HasRawString(key)) {
    tip = localization->Manager().GetRawString(key);
  }
  SetText(mTipsText, std::move(tip));
}

void LoadingForm::ShowAutoBar(bool shown) {
  engine::Slider* bar = AutoSlider.Get();
  if (bar == nullptr) {
    return;
  }
  if (engine::Transform* parent = bar->GetTransform().Parent()) {
    parent->GetGameObject().SetActive(shown);
  }
}

// A fill of 0.42 is shown as 42 percent; a missing bar counts as 0.
std::string LoadingForm::AutoText() const {
  const engine::Slider* bar = AutoSlider.Get();
  return framework::Format(AutoProcessText,
                           framework::FormatValue(bar != nullptr ? bar->Value() : 0.0f, "P0"));
}

}  // namespace Brem
