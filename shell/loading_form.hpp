#pragma once

#include <memory>
#include <string>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/slider.hpp"
#include "platform/engine/text.hpp"
#include "platform/engine/tween.hpp"
#include "platform/engine/vector2.hpp"

namespace Brem {

// The loading screen: a main progress bar with its description, an activity
// bar that refills while a step has no measurable progress, a version line,
// rotating tips and a background chosen by the distribution channel. Its
// references come from the form's template.
class LoadingForm final : public engine::Component {
 public:
  using GameObjectHandle = engine::Handle<engine::GameObject>;
  using SetProgressDelegate =
      engine::Callback<void(GameObjectHandle go, float progress, std::string description, bool enableAuto)>;
  using ResetDelegate = engine::Callback<void(GameObjectHandle go)>;

  // Tips are "Tips.1" to "Tips.7".
  static constexpr int kTipCount = 7;
  static constexpr float kDefaultTipsInterval = 2.5f;
  static constexpr const char* kTipsIntervalKey = "_Tips_Interval";

  std::string_view TypeName() const noexcept override { return "LoadingForm"; }

  engine::Handle<engine::Text> mDescriptionText;
  engine::Handle<engine::Slider> mProgressSlider;
  // Optional.
  engine::Handle<engine::Text> mTipsText;
  engine::Handle<engine::Text> AutoTxt;
  // Its parent object is shown and hidden as a whole.
  engine::Handle<engine::Slider> AutoSlider;
  // Shortest and longest activity fill in seconds, both possible.
  engine::Vector2 AutoTimeRange{0.1f, 0.3f};
  engine::Handle<engine::Text> versionText;
  GameObjectHandle bg_cn;
  GameObjectHandle bg_tr;
  GameObjectHandle bg_jp;
  GameObjectHandle bg_kr;
  GameObjectHandle bg_en;
  GameObjectHandle cn_notice;
  // Script overrides of SetProgress and Reset; none by default.
  SetProgressDelegate setProgressDelegate;
  ResetDelegate resetDelegate;
  // The activity text; {0} is the fill as a whole percentage.
  std::string AutoProcessText = "{0}";

  // The running activity fill, or null.
  const std::shared_ptr<engine::Tween>& AutoTweener() const noexcept { return auto_tweener_; }
  float TipsTime() const noexcept { return mTipsTime; }
  float TipsInterval() const noexcept { return mTipsInterval; }

  void SetProgress(float progress, std::string description, bool enableAuto);
  // Starts (or restarts) one activity fill; its end starts the next.
  void OnAutoDone();
  void OnAutoUpdate();
  // Drives the activity bar as a second real progress bar.
  void SetAutoProgress(float progress, std::string description);
  void Reset();
  void SetVersion(std::string version);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ChooseBackground();
  void UpdateTips();
  void ShowAutoBar(bool shown);
  std::string AutoText() const;

  std::shared_ptr<engine::Tween> auto_tweener_;
  float mTipsTime = 0.0f;
  float mTipsInterval = 0.0f;
};

}  // namespace Brem
