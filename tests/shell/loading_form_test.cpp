/*
 * Drives the loading screen through the game data component, which makes the form at the first
 * open and afterwards only shows and hides it. The form has a main bar with a description, a
 * second bar that can loop while work goes on, a line of changing tips, and a background chosen by
 * sales channel. Bars move through tweens, so the tests advance the host by steps of a known
 * length before they read a value. Scripts can replace SetProgress and Reset with delegates of
 * their own.
 */
#include "shell/loading_form.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/native_ui_extension.hpp"
#include "tests/shell/boot_forms_support.hpp"

namespace brem_test {
namespace {

bool Shown(const engine::Handle<engine::GameObject>& object) {
  return object->ActiveSelf();
}
// The object switched on and off is the slider's parent, not the slider itself, so that is the one
// to ask.
bool BarShown(const Brem::LoadingForm& form) {
  return form.AutoSlider->GetTransform().Parent()->GetGameObject().ActiveSelf();
}

class LoadingFormTest : public ::testing::Test {
 protected:
  // The default preferences are shared by the whole process. The key is removed before and after
  // each test, so an interval set by one test cannot change the tips of the next.
  LoadingFormTest() { engine::PlayerPrefs::Default().DeleteKey(Brem::LoadingForm::kTipsIntervalKey); }
  ~LoadingFormTest() override {
    engine::PlayerPrefs::Default().DeleteKey(Brem::LoadingForm::kTipsIntervalKey);
  }

  // The first call makes the form and later calls show the same one again, so a reference from an
  // earlier Open stays good after closing and reopening.
  Brem::LoadingForm& Open() { return *forms_.GameData().OpenLoadingUI().Get(); }

  BootForms forms_;
};

TEST_F(LoadingFormTest, IsMadeOnceUnderTheUIFittedToTheUICameraAndOnlyShownAndHidden) {
  forms_.GameData().CloseLoadingUI();  // before any open: nothing
  EXPECT_FALSE(forms_.GameData().mLoadingFormUI());

  Brem::LoadingForm& form = Open();
  engine::GameObject& object = form.GetGameObject();
  EXPECT_EQ(object.GetTransform().Parent(), &Brem::Game::UI->GetTransform());
  EXPECT_TRUE(object.ActiveSelf());
  const auto* canvas = object.GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->WorldCamera(), &forms_.UICamera());
  EXPECT_EQ(canvas->PlaneDistance(), 0.0f);
  const auto& rect = dynamic_cast<const engine::RectTransform&>(object.GetTransform());
  // Anchors at (0,0) and (1,1) with offsets of zero stretch the form over the whole of its parent,
  // whatever size that has.
  EXPECT_EQ(rect.AnchorMin(), engine::Vector2(0, 0));
  EXPECT_EQ(rect.AnchorMax(), engine::Vector2(1, 1));
  EXPECT_EQ(rect.Pivot(), engine::Vector2(0, 0));
  EXPECT_EQ(rect.OffsetMin(), engine::Vector2(0, 0));
  EXPECT_EQ(rect.OffsetMax(), engine::Vector2(0, 0));

  // The bar and the text are given something to lose first, so the 0 and "" after closing show
  // that closing resets them.
  form.SetProgress(0.5f, "half", false);
  forms_.Step(20);
  forms_.GameData().CloseLoadingUI();
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_EQ(form.mProgressSlider->Value(), 0.0f);
  EXPECT_EQ(form.mDescriptionText->GetText(), "");

  // The same form comes back even though a null is passed, and it is shown again.
  EXPECT_EQ(Brem::NativeUIExtension::OpenLoadingUI(nullptr).Get(), &form);
  EXPECT_TRUE(object.ActiveSelf());
  Brem::NativeUIExtension::CloseLoadingUI();
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_EQ(forms_.FormsNamed("LoadingForm"), 1);
}

TEST_F(LoadingFormTest, TheActivityLoopRunsOnceUntilTurnedOffAndTheMainBarFollowsProgress) {
  Brem::LoadingForm& form = Open();
  form.AutoProcessText = "Busy {0}";
  // Equal ends make the random duration exactly 0.2 seconds, so the steps below can be counted
  // against it.
  form.AutoTimeRange = {0.2f, 0.2f};  // both ends count
  EXPECT_FALSE(BarShown(form));
  form.SetProgress(0.5f, "loading", true);
  const auto first = form.AutoTweener();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Duration(), 0.2f);
  EXPECT_TRUE(BarShown(form));
  // The {0} in the text receives the bar's value as a percentage without decimals.
  EXPECT_EQ(form.AutoTxt->GetText(), "Busy 0 %");
  form.SetProgress(0.5f, "loading", true);
  // While a loop is running, another SetProgress with the loop turned on leaves the running tween
  // alone and does not start a second one.
  EXPECT_EQ(form.AutoTweener(), first);

  // Five steps of 0.05 are 0.25 seconds, longer than one fill of 0.2 and shorter than two.
  forms_.Step(5, 0.05f);  // the first fill ended, a second one runs
  EXPECT_EQ(form.mProgressSlider->Value(), 0.5f);
  EXPECT_EQ(form.mDescriptionText->GetText(), "loading");
  EXPECT_NE(form.AutoTweener(), first);
  EXPECT_TRUE(form.AutoTweener()->IsActive());
  EXPECT_FALSE(first->IsActive());
  EXPECT_LT(form.AutoSlider->Value(), 1.0f);
  EXPECT_EQ(form.AutoTxt->GetText(), "Busy " + framework::FormatValue(form.AutoSlider->Value(), "P0"));

  // A fill restarted by hand replaces the running one, so one stop ends both.
  form.OnAutoDone();
  forms_.Step(1, 0.05f);
  form.SetProgress(1.0f, "done", false);
  EXPECT_FALSE(form.AutoTweener());
  EXPECT_FALSE(BarShown(form));
  // Ten more steps last 0.5 seconds, long enough for a surviving fill to move the bar. The value
  // staying put shows that none is left, while the main bar still reaches 1.
  const float stopped = form.AutoSlider->Value();
  forms_.Step(10, 0.05f);
  EXPECT_EQ(form.AutoSlider->Value(), stopped);
  EXPECT_EQ(form.mProgressSlider->Value(), 1.0f);

  // Without a loop, turning it off only hides the bar.
  form.SetAutoProgress(0.3f, "second bar");
  EXPECT_TRUE(BarShown(form));
  forms_.Step(5, 0.05f);
  EXPECT_EQ(form.AutoSlider->Value(), 0.3f);
  EXPECT_EQ(form.AutoTxt->GetText(), "second bar");
  EXPECT_FALSE(form.AutoTweener());
  form.SetProgress(1.0f, "done", false);
  EXPECT_FALSE(BarShown(form));
}

TEST_F(LoadingFormTest, FillDurationsStayWithinTheTimeRange) {
  Brem::LoadingForm& form = Open();
  form.AutoTimeRange = {0.1f, 0.3f};
  std::set<float> durations;
  for (int i = 0; i < 200; ++i) {
    // Each call starts a new fill with a newly drawn duration, so no time has to pass between
    // draws.
    form.OnAutoDone();
    durations.insert(form.AutoTweener()->Duration());
  }
  // The set is ordered, so its first and last elements are the shortest and longest durations
  // drawn. More than 100 different values out of 200 show that the draw spreads over the range and
  // does not just pick one of the ends.
  EXPECT_GE(*durations.begin(), 0.1f);
  EXPECT_LE(*durations.rbegin(), 0.3f);
  EXPECT_GT(durations.size(), 100u);
}

TEST_F(LoadingFormTest, ResetStopsTheBarsAndKeepsTheActivityBarsVisibility) {
  Brem::LoadingForm& form = Open();
  form.SetProgress(0.8f, "step", true);
  // One short step puts both tweens under way before they are stopped.
  forms_.Step(1, 0.05f);
  form.Reset();
  EXPECT_FALSE(form.AutoTweener());
  // Reset ends the loop but leaves its bar visible; hiding it takes a SetProgress with the loop
  // turned off.
  EXPECT_TRUE(BarShown(form));
  EXPECT_EQ(form.mProgressSlider->Value(), 0.0f);
  EXPECT_EQ(form.mDescriptionText->GetText(), "");
  forms_.Step(5, 0.05f);  // the killed progress tween moves nothing
  EXPECT_EQ(form.mProgressSlider->Value(), 0.0f);
  form.SetVersion("1.0.0 (42)");
  EXPECT_EQ(form.versionText->GetText(), "1.0.0 (42)");
}

TEST_F(LoadingFormTest, DelegatesReplaceSetProgressAndReset) {
  Brem::LoadingForm& form = Open();
  std::vector<std::tuple<engine::GameObject*, float, std::string, bool>> progress;
  std::vector<engine::GameObject*> resets;
  // An installed delegate takes the place of the built-in work and does not run beside it. It
  // receives the form's game object, followed by the arguments of the call.
  form.setProgressDelegate = Brem::LoadingForm::SetProgressDelegate::Make(
      [&](engine::Handle<engine::GameObject> go, float value, std::string text, bool enable) {
        progress.emplace_back(go.Get(), value, std::move(text), enable);
      });
  form.resetDelegate = Brem::LoadingForm::ResetDelegate::Make(
      [&](engine::Handle<engine::GameObject> go) { resets.push_back(go.Get()); });
  // Values put in by hand act as markers: if SetProgress or Reset still did their own work, 0.25
  // or "kept" would be gone after the steps.
  form.mDescriptionText->SetText("kept");
  form.mProgressSlider->SetValue(0.25f);

  form.SetProgress(0.75f, "script", true);
  form.Reset();
  forms_.Step(5, 0.05f);
  using Call = std::tuple<engine::GameObject*, float, std::string, bool>;
  // Comparing whole lists also proves that each delegate ran exactly once.
  EXPECT_EQ(progress, (std::vector<Call>{{&form.GetGameObject(), 0.75f, "script", true}}));
  EXPECT_EQ(resets, std::vector<engine::GameObject*>{&form.GetGameObject()});
  EXPECT_EQ(form.mProgressSlider->Value(), 0.25f);
  EXPECT_EQ(form.mDescriptionText->GetText(), "kept");
  EXPECT_FALSE(form.AutoTweener());
  EXPECT_FALSE(BarShown(form));
}

TEST_F(LoadingFormTest, ScriptsInstallTheDelegatesAndDriveTheForm) {
  // The table calls is global on purpose, so that the later Eval can read it, while form is local
  // to this chunk. Assigning nil takes the delegate out again.
  forms_.boot_.Env().DoString(R"(
    local form = Brem.NativeUIExtension.OpenLoadingUI(Brem.Game.UI)
    calls = {}
    form.setProgressDelegate = function(go, progress, text, auto)
      calls[#calls + 1] = go.name .. " " .. progress .. " " .. text .. " " .. tostring(auto)
    end
    form:SetProgress(0.5, "from Lua", false)
    form.setProgressDelegate = nil
    form:SetVersion("v7")
  )",
                              "=test");
  EXPECT_EQ(forms_.boot_.Eval<std::string>("return calls[1]"), "LoadingForm 0.5 from Lua false");
  EXPECT_EQ(forms_.GameData().mLoadingFormUI()->versionText->GetText(), "v7");
  EXPECT_EQ(forms_.boot_.Eval<std::string>("return Brem.Game.GameData.mLoadingFormUI.versionText.text"),
            "v7");

  // A script that takes the live screen away leaves it to itself.
  forms_.boot_.Env().DoString(R"(
    form = Brem.Game.GameData.mLoadingFormUI
    Brem.Game.GameData.mLoadingFormUI = nil
    Brem.Game.GameData:CloseLoadingUI()
  )",
                              "=test");
  // The form is still shown, because CloseLoadingUI found no form in the component to hide. The
  // script's global is what leads back to it, and once it is assigned again closing works as
  // before.
  const Brem::LoadingForm& form = *forms_.boot_.Eval<engine::Handle<Brem::LoadingForm>>("return form").Get();
  EXPECT_TRUE(form.GetGameObject().ActiveSelf());
  forms_.boot_.Env().DoString("Brem.Game.GameData.mLoadingFormUI = form Brem.Game.GameData:CloseLoadingUI()",
                              "=test");
  EXPECT_FALSE(form.GetGameObject().ActiveSelf());
}

TEST_F(LoadingFormTest, TipsFollowTheIntervalPreferenceAndDrawEveryKeyFromOneToSeven) {
  for (int n = 1; n <= 7; ++n) {
    if (n != 5) {  // a missing key shows the empty text
      forms_.Dictionary().AddRawString("Tips." + std::to_string(n), "tip " + std::to_string(n));
    }
  }
  // The interval is read when the form becomes active, so the preference has to be set before
  // Open.
  engine::PlayerPrefs::Default().SetFloat(Brem::LoadingForm::kTipsIntervalKey, 0.5f);
  Brem::LoadingForm& form = Open();
  EXPECT_EQ(form.TipsInterval(), 0.5f);
  EXPECT_TRUE(form.mTipsText->GetGameObject().ActiveSelf());
  std::set<std::string> seen{form.mTipsText->GetText()};
  // A step is as long as the interval, so each one draws a new tip and sets the tip time back to
  // 0. With even draws from seven keys, the chance that a given one is missed 300 times is
  // (6/7)^300, around 1e-20, so the full set can be expected here.
  for (int i = 0; i < 300; ++i) {
    forms_.Step(1, 0.5f);
    EXPECT_EQ(form.TipsTime(), 0.0f);
    seen.insert(form.mTipsText->GetText());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"", "tip 1", "tip 2", "tip 3", "tip 4", "tip 6", "tip 7"}));

  // Read again each time the form becomes active; 0 hides the line for good.
  forms_.GameData().CloseLoadingUI();
  engine::PlayerPrefs::Default().SetFloat(Brem::LoadingForm::kTipsIntervalKey, 0.0f);
  // Written while the form is closed. Had opening it drawn a tip, or had one of the 20 steps done
  // so, this text would be gone.
  form.mTipsText->SetText("frozen");
  Open();
  EXPECT_EQ(form.TipsInterval(), 0.0f);
  EXPECT_FALSE(form.mTipsText->GetGameObject().ActiveSelf());
  forms_.Step(20, 0.5f);
  EXPECT_EQ(form.mTipsText->GetText(), "frozen");

  forms_.GameData().CloseLoadingUI();
  engine::PlayerPrefs::Default().DeleteKey(Brem::LoadingForm::kTipsIntervalKey);
  Open();
  // Without a stored preference the interval is 2.5 and the tips line is shown again.
  EXPECT_EQ(form.TipsInterval(), 2.5f);
  EXPECT_TRUE(form.mTipsText->GetGameObject().ActiveSelf());
}

TEST(LoadingFormBackground, IsChosenByTheExactChannel) {
  struct Case {
    std::string channel;
    std::string shown;  // the one background shown
  };
  // The match is exact and minds upper and lower case: "AD_EN" gives the English background, while
  // "ad_en" falls back to bg_cn like an unknown or empty channel.
  const std::vector<Case> cases = {
      {"IOS_EN", "bg_en"}, {"AD_EN", "bg_en"},  {"IOS_TR", "bg_tr"}, {"AD_TR", "bg_tr"},
      {"IOS_JP", "bg_jp"}, {"AD_JP", "bg_jp"},  {"IOS_KR", "bg_kr"}, {"AD_KR", "bg_kr"},
      {"ad_en", "bg_cn"},  {"google", "bg_cn"}, {"", "bg_cn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // Each row boots a host of its own, because the channel comes from the project and a form
    // chooses its background only once.
    BootForms forms(R"({"sdk": {"channel": ")" + c.channel + R"("}})");
    Brem::LoadingForm& form = *forms.GameData().OpenLoadingUI().Get();
    // The list points at the form's own handles, so it is valid only as long as the form is.
    const std::vector<std::pair<std::string, const engine::Handle<engine::GameObject>*>> backgrounds = {
        {"bg_cn", &form.bg_cn},
        {"bg_tr", &form.bg_tr},
        {"bg_jp", &form.bg_jp},
        {"bg_kr", &form.bg_kr},
        {"bg_en", &form.bg_en}};
    // All five are compared, so a row fails when a second background is left on as well as when
    // the right one is off.
    for (const auto& [name, object] : backgrounds) {
      EXPECT_EQ(Shown(*object), name == c.shown) << name;
    }
    // The notice goes with bg_cn and is hidden for the other four.
    EXPECT_EQ(Shown(form.cn_notice), c.shown == "bg_cn");
  }

  // Once per form object: showing the form again chooses nothing.
  BootForms forms(R"({"sdk": {"channel": "AD_JP"}})");
  Brem::LoadingForm& form = *forms.GameData().OpenLoadingUI().Get();
  // Switched on by hand beside bg_jp. If opening the form chose again, this one would be off
  // afterwards.
  form.bg_cn->SetActive(true);
  forms.GameData().CloseLoadingUI();
  forms.GameData().OpenLoadingUI();
  EXPECT_TRUE(Shown(form.bg_cn));
  EXPECT_TRUE(Shown(form.bg_jp));
}

}  // namespace
}  // namespace brem_test
