/*
 * Drives the fade form through GameData and steps the world with chosen frame times, so that cover
 * colour, state and visibility can be checked frame by frame. A fade call only sets the form up,
 * and the colour moves on later steps. The form passes from FadeIning to FadeIn and from
 * FadeOuting to None, and hides on reaching None. The last test takes the templates away and
 * expects empty results instead of forms.
 */
#include "shell/ui_fade_form.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/shell/boot_forms_support.hpp"

namespace brem_test {
namespace {

using Brem::UIFadeState;
using engine::Color;

class UIFadeFormTest : public ::testing::Test {
 protected:
  // GetUIFadeForm makes the form on first use and later calls return the same one, so tests may
  // call this freely. The handle is dereferenced unchecked, so it needs the fade template to be
  // present.
  Brem::UIFadeForm& Fade() { return *forms_.GameData().GetUIFadeForm().Get(); }
  Color Cover() { return Fade().mBG->GetColor(); }
  bool Shown() { return Fade().GetGameObject().ActiveSelf(); }

  BootForms forms_;
};

// Asking twice must give one object and one form of that name. The -1 in the three times marks an
// idle form, which keeps it apart from a real duration of 0.
TEST_F(UIFadeFormTest, IsMadeOnceOnTheOverlayLayerNeitherShownNorFitted) {
  Brem::UIFadeForm& fade = Fade();
  EXPECT_EQ(&Fade(), &fade);
  EXPECT_EQ(forms_.FormsNamed("UIFadeForm"), 1);
  EXPECT_FALSE(Shown());
  const auto* canvas = fade.GetGameObject().GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->WorldCamera(), &forms_.UICamera());
  EXPECT_EQ(canvas->GetRenderMode(), engine::RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->PlaneDistance(), 0.0f);
  EXPECT_EQ(canvas->SortingLayerName(), "UIOverlay");
  const auto& rect = dynamic_cast<const engine::RectTransform&>(fade.GetGameObject().GetTransform());
  EXPECT_EQ(rect.AnchorMax(), engine::Vector2(0.5f, 0.5f));  // as the template left it
  EXPECT_EQ(forms_.GameData().GetFadeStatus(), 0);
  EXPECT_EQ(fade.CurTime, -1.0f);
  EXPECT_EQ(fade.FadeInTime, -1.0f);
  EXPECT_EQ(fade.FadeOutTime, -1.0f);
}

// The state is FadeIning straight after the call even for a zero duration, and the cover changes
// on the next step. A zero duration must land exactly on the target colour, although elapsed time
// divided by duration has no value there.
TEST_F(UIFadeFormTest, AFadeInOfNoTimeCoversOnTheNextFrame) {
  const Color red(1, 0, 0, 1);
  forms_.GameData().FadeIn(0.0f, red);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(forms_.GameData().GetFadeStatus(), static_cast<int>(UIFadeState::FadeIning));
  forms_.Step();
  EXPECT_EQ(Cover(), red);
  EXPECT_EQ(Fade().State, UIFadeState::FadeIn);
  forms_.Step(10);
  EXPECT_EQ(Cover(), red);  // covered until a fade-out starts
  EXPECT_TRUE(Shown());
}

// At 0.25 s a frame each one-second fade takes four frames. With the one frame held at full cover
// between them, that makes the nine entries below.
TEST_F(UIFadeFormTest, AFadeInOutGoesToBlackStaysOneFrameAndComesBackThenHides) {
  forms_.GameData().SetFadeText("wait");
  forms_.GameData().FadeInOut(1.0f, Color(0, 0, 0, 1), 1.0f, Color(0, 0, 0, 0));
  EXPECT_EQ(forms_.GameData().GetTipText()->GetText(), "");  // every fade clears the tip
  struct Frame {
    float alpha;
    UIFadeState state;
  };
  // The fifth entry is the held frame: the state has already moved to FadeOuting while alpha is
  // still 1. Alpha starts to fall on the sixth.
  const std::vector<Frame> frames = {
      {0.25f, UIFadeState::FadeIning}, {0.5f, UIFadeState::FadeIning},   {0.75f, UIFadeState::FadeIning},
      {1.0f, UIFadeState::FadeIn},     {1.0f, UIFadeState::FadeOuting},  {0.75f, UIFadeState::FadeOuting},
      {0.5f, UIFadeState::FadeOuting}, {0.25f, UIFadeState::FadeOuting}, {0.0f, UIFadeState::None},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    forms_.Step(1, 0.25f);
    EXPECT_FLOAT_EQ(Cover().a, frames[i].alpha);
    EXPECT_EQ(Fade().State, frames[i].state);
    EXPECT_EQ(Shown(), frames[i].state != UIFadeState::None);
  }
  // A finished fade puts the times back to the idle -1, the same values a new form has.
  EXPECT_EQ(Fade().CurTime, -1.0f);
  EXPECT_EQ(Fade().FadeOutTime, -1.0f);
}

TEST_F(UIFadeFormTest, FadesRunOnScaledTimeFromTheCurrentCover) {
  // The second and third arguments are blue and green, so (1, 0, 0.5, 1) becomes a colour with
  // green 0.5 and blue 0. Swapping them in a caller gives a wrong tint and no error.
  Fade().SetCurColor(1.0f, 0.0f, 0.5f, 1.0f);  // red, blue, green, alpha
  EXPECT_EQ(Cover(), Color(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(Fade().CurColor, Color(1.0f, 0.5f, 0.0f, 1.0f));
  forms_.boot_.World().SetTimeScale(0.5f);
  // The fade starts from the colour set above and changes alpha alone. Two steps of 0.5 s at scale
  // 0.5 count as 0.5 s of the one-second fade, so alpha goes from 1 to 0.5, and two more steps
  // finish it.
  forms_.GameData().FadeOut(1.0f, Color(1.0f, 0.5f, 0.0f, 0.0f));
  forms_.Step(2, 0.5f);  // half a second of scaled time
  EXPECT_FLOAT_EQ(Cover().a, 0.5f);
  EXPECT_EQ(Fade().State, UIFadeState::FadeOuting);
  forms_.Step(2, 0.5f);
  EXPECT_EQ(Fade().State, UIFadeState::None);
  EXPECT_FALSE(Shown());
  forms_.boot_.World().SetTimeScale(1.0f);
}

// The object returned to the script is the live form, so a write to CurTime there moves the
// running fade. The sums read several properties at once: 2 + 3 = 5 for the times, and green 1
// plus alpha 0 = 1 for the colours.
TEST_F(UIFadeFormTest, ScriptsFadeAndReadTheFiveProperties) {
  forms_.boot_.Env().DoString(R"(
    fade = Brem.Game.GameData:FadeInOut(2, Engine.Color(1, 1, 1, 1), 3, Engine.Color(0, 0, 0, 0))
    fade.CurTime = 1
  )",
                              "=test");
  EXPECT_EQ(Fade().CurTime, 1.0f);
  EXPECT_EQ(forms_.boot_.Eval<float>("return fade.FadeInTime + fade.FadeOutTime"), 5.0f);
  EXPECT_EQ(forms_.boot_.Eval<float>("return fade.FadeInColor.g + fade.FadeOutColor.a"), 1.0f);
  EXPECT_EQ(forms_.boot_.Eval<int>("return Brem.Game.GameData:GetFadeStatus()"),
            static_cast<int>(UIFadeState::FadeIning));
  // The script put the fade at 1 of its 2 seconds, so half a second more makes 1.5 / 2 = 0.75 of
  // the way to white.
  forms_.Step(1, 0.5f);  // a quarter of the two seconds left, from clear to white
  EXPECT_FLOAT_EQ(Cover().a, 0.75f);
  EXPECT_FLOAT_EQ(Cover().r, 0.75f);
}

// Uses its own BootForms because the fixture's Fade() would dereference an empty handle. The
// templates are dropped before anything asks for a form, since forms are made on demand.
TEST(UIFadeFormWithoutTemplate, GivesStateZeroAndNothingToFade) {
  BootForms forms;
  forms.GameData().mFadeFormAsset.reset();
  forms.GameData().mLoadingFormAsset.reset();
  forms.GameData().mDialogFormAsset.reset();
  EXPECT_EQ(forms.GameData().GetFadeStatus(), 0);
  EXPECT_FALSE(forms.GameData().FadeIn(1.0f, Color(0, 0, 0, 1)));
  EXPECT_FALSE(forms.GameData().GetTipText());
  EXPECT_FALSE(forms.GameData().OpenLoadingUI());
  forms.GameData().OpenDialog(std::make_shared<Brem::DialogParams>());
  EXPECT_FALSE(forms.GameData().DialogUI());
  // No partly built form may be left under the UI root after the failed attempts.
  EXPECT_EQ(Brem::Game::UI->GetTransform().ChildCount(), 0);
}

}  // namespace
}  // namespace brem_test
