/*
 * Tests the debugger page that switches the language, from its registration by script to the
 * setting on disk. The fixture boots a game and registers the page through Lua; the tests then
 * draw it or press its buttons through the debugger component. Drawing returns a tree of elements
 * that can be inspected without a screen. A press must change both the running localization and
 * the saved setting.
 */
#include "shell/change_language_debugger_window.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/framework/debugger_component.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/setting_store.hpp"
#include "shell/game.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using framework::DebuggerElement;
using framework::Language;
using test_support::BootFixture;

// Holds a booted game with the page registered. Debugger() reaches the component through the
// static Brem::Game, so it is only usable while boot_ is alive.
class ChangeLanguageDebuggerWindowTest : public ::testing::Test {
 protected:
  ChangeLanguageDebuggerWindowTest() : boot_(BootFixture::ScriptsOnly()) {
    // The step comes before the page list is read and before the script registers the page, as
    // both need the running debugger component.
    boot_.Step();
    // No native code registers the page; scripts do.
    EXPECT_TRUE(Debugger().GetDebuggerWindowPaths().empty());
    boot_.Eval<bool>(R"(
      Brem.Game.Debugger:RegisterDebuggerWindow("Other/Change Language", Brem.ChangeLanguageDebuggerWindow())
      return true)");
  }
  framework::DebuggerComponent& Debugger() { return *Brem::Game::Debugger.Get(); }
  // Loads the settings file into a store of its own, so the result is what was written to disk and
  // not what the running game holds in memory.
  std::string SavedLanguage() const {
    framework::SettingStore store(boot_.Persistent() / framework::SettingComponent::kFileName);
    store.Load();
    return store.GetString("Brem.Setting.Language");
  }

  static constexpr const char* kPage = "Other/Change Language";
  BootFixture boot_;
};

TEST_F(ChangeLanguageDebuggerWindowTest, DrawsATitleAndThreeLanguageButtonsInABoxInsideAScrollView) {
  const auto& drawn = Debugger().DrawDebuggerWindow(kPage);
  // An assertion that ends the test, as the lines below index into the list.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, DebuggerElement::Kind::ScrollView);
  const auto& inside = drawn[0].children;
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[0].kind, DebuggerElement::Kind::Label);
  EXPECT_EQ(inside[0].text, "<b>Change Language</b>");
  EXPECT_EQ(inside[1].kind, DebuggerElement::Kind::HorizontalBox);
  EXPECT_EQ(inside[1].style, "box");
  std::vector<std::string> labels;
  for (const DebuggerElement& button : inside[1].children) {
    EXPECT_EQ(button.kind, DebuggerElement::Kind::Button);
    EXPECT_EQ(button.height, 30.0f);
    labels.push_back(button.text);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Chinese Simplified", "Chinese Traditional", "English"}));
  // The scroll offset is the page's, which scripts can read and set.
  boot_.Eval<bool>(R"(
    local page = Brem.Game.Debugger:GetDebuggerWindow("Other/Change Language")
    page.m_ScrollPosition = Engine.Vector2(0, 12)
    return true)");
  // Drawing again must pick up the offset the script has just set on the page object.
  EXPECT_EQ(Debugger().DrawDebuggerWindow(kPage)[0].scroll_position.y, 12.0f);
}

TEST_F(ChangeLanguageDebuggerWindowTest, APressSetsTheLanguageAndSavesItForTheNextLaunch) {
  struct Case {
    const char* button;
    Language language;
    const char* stored;
  };
  auto& localization = *Brem::Game::Localization.Get();
  // Korean is none of the three choices, so even the first press has to change the language to
  // pass.
  localization.SetLanguage(Language::Korean);
  for (const Case& c : {Case{"English", Language::English, "English"},
                        Case{"Chinese Traditional", Language::ChineseTraditional, "ChineseTraditional"},
                        Case{"Chinese Simplified", Language::ChineseSimplified, "ChineseSimplified"}}) {
    SCOPED_TRACE(c.button);
    // Buttons are pressed by their visible label, which has spaces, while the stored name has
    // none: "Chinese Traditional" is saved as ChineseTraditional.
    ASSERT_TRUE(Debugger().ClickDebuggerButton(kPage, c.button));
    EXPECT_EQ(localization.GetLanguage(), c.language);
    EXPECT_EQ(SavedLanguage(), c.stored);
  }
}

}  // namespace
}  // namespace brem_test
