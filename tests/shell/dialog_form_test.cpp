/*
 * Tests the native dialog from opening to clean-up. A dialog is described by a shared DialogParams
 * record; opening fills the form's texts, picks a layout by mode and may pause the game. A button
 * press hides the form, runs the record's action, then clears the form and resumes. The same form
 * serves every opening, so the tests look hardest at actions that open another dialog or raise an
 * error while a press is still being handled.
 */
#include "shell/dialog_form.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/canvas.hpp"
#include "platform/engine/selectable.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/scripting/lua_error.hpp"
#include "shell/native_ui_extension.hpp"
#include "tests/shell/boot_forms_support.hpp"

namespace brem_test {
namespace {

using Brem::DialogAction;
using Brem::DialogForm;
using Brem::DialogParams;

// Copies the current texts in order, so a whole group of labels can be compared with one expected
// list.
std::vector<std::string> Labels(const std::vector<engine::Handle<engine::Text>>& texts) {
  std::vector<std::string> labels;
  for (const auto& text : texts) {
    labels.push_back(text->GetText());
  }
  return labels;
}

// Gives one flag per layout object in order; mode 1 should yield true, false, false.
std::vector<bool> LayoutsShown(const DialogForm& dialog) {
  std::vector<bool> shown;
  for (const auto& layout : dialog.mModeObjects) {
    shown.push_back(layout->ActiveSelf());
  }
  return shown;
}

// Boots the native forms and gives the three buttons known default labels, so a fallback can be
// told from a text set by a record.
class DialogFormTest : public ::testing::Test {
 protected:
  DialogFormTest() {
    forms_.Dictionary().AddRawString("ConfirmButton", "OK");
    forms_.Dictionary().AddRawString("CancelButton", "Back");
    forms_.Dictionary().AddRawString("Dialog.OtherButton", "More");
  }

  // Opens through the game data component, as game code does, and returns the form it holds.
  // Repeated calls return the same form with new content.
  DialogForm& Open(const std::shared_ptr<DialogParams>& params) {
    forms_.GameData().OpenDialog(params);
    return *forms_.GameData().DialogUI().Get();
  }
  bool Paused() const { return Brem::Game::Base->IsGamePaused(); }

  BootForms forms_;
};

TEST_F(DialogFormTest, ModesShowTheirLayoutAndLabelsFallBackToTheLocalizedDefaults) {
  struct Case {
    int mode;
    std::string confirm, cancel, other;
    std::vector<bool> shown;
    std::string confirm_label, cancel_label, other_label;
  };
  // An empty text must fall back to the default label, here OK, Back or More. Mode 4 is past the
  // last layout: no layout shows, yet the mode is kept and the labels are still set.
  const std::vector<Case> cases = {
      {1, "", "", "", {true, false, false}, "OK", "Back", "More"},
      {2, "Retry", "", "", {false, true, false}, "Retry", "Back", "More"},
      {3, "Yes", "No", "Later", {false, false, true}, "Yes", "No", "Later"},
      {4, "", "", "", {false, false, false}, "OK", "Back", "More"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto params = std::make_shared<DialogParams>();
    params->Mode = c.mode;
    params->Title = "Title " + std::to_string(c.mode);
    params->Message = "Message";
    params->ConfirmText = c.confirm;
    params->CancelText = c.cancel;
    params->OtherText = c.other;
    params->UserData = "data";
    DialogForm& dialog = Open(params);
    EXPECT_TRUE(dialog.GetGameObject().ActiveSelf());
    EXPECT_EQ(dialog.DialogMode(), c.mode);
    EXPECT_EQ(LayoutsShown(dialog), c.shown);
    EXPECT_EQ(dialog.mTitleText->GetText(), params->Title);
    EXPECT_EQ(dialog.mMessageText->GetText(), "Message");
    EXPECT_EQ(dialog.UserData(), "data");
    // The labels are set in all the layouts, shown or not: three confirm texts, two cancel texts
    // and one other text.
    EXPECT_EQ(Labels(dialog.mConfirmTexts), std::vector<std::string>(3, c.confirm_label));
    EXPECT_EQ(Labels(dialog.mCancelTexts), std::vector<std::string>(2, c.cancel_label));
    EXPECT_EQ(Labels(dialog.mOtherTexts), std::vector<std::string>(1, c.other_label));
  }
  // Four openings have passed by now, and they must have shared one form.
  EXPECT_EQ(forms_.FormsNamed("DialogForm"), 1);
  const auto* canvas = forms_.GameData().DialogUI()->GetGameObject().GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->WorldCamera(), &forms_.UICamera());
  EXPECT_EQ(canvas->PlaneDistance(), 0.0f);

  // Defaults are looked up each time a label is set.
  forms_.Dictionary().RemoveRawString("CancelButton");
  forms_.Dictionary().AddRawString("CancelButton", "Go back");
  auto params = std::make_shared<DialogParams>();
  params->Mode = 2;
  // Opening again is enough to show the replaced default, so a label cached by an earlier opening
  // would fail here.
  EXPECT_EQ(Labels(Open(params).mCancelTexts), std::vector<std::string>(2, "Go back"));
}

TEST_F(DialogFormTest, OpeningWithoutARecordWarnsAndChangesNothing) {
  auto params = std::make_shared<DialogParams>();
  params->Mode = 2;
  params->Title = "Kept";
  DialogForm& dialog = Open(params);
  // Dropping the records of the boot and of the first opening leaves only what the next call logs.
  forms_.boot_.Log().Clear();
  dialog.OnOpen(nullptr);
  std::vector<std::string> warnings;
  for (const auto& record : forms_.boot_.Log().Records()) {
    if (record.level == framework::LogLevel::Warning) {
      warnings.push_back(record.message);
    }
  }
  EXPECT_EQ(warnings, std::vector<std::string>{"DialogParams is invalid."});
  EXPECT_EQ(dialog.mTitleText->GetText(), "Kept");
  EXPECT_EQ(dialog.DialogMode(), 2);
  // The old record must stay in place too, so the dialog still answers with the actions it was
  // opened with.
  EXPECT_EQ(dialog.Params(), params);
}

TEST_F(DialogFormTest, EveryButtonHidesThenActsThenCleansUpAndResumesTheGame) {
  struct Case {
    const char* name;
    // Pointers to members let one loop body press a different button and tell which action belongs
    // to it.
    void (DialogForm::*click)();
    DialogAction DialogParams::*action;  // null: the button has none
  };
  const std::vector<Case> cases = {
      {"confirm", &DialogForm::OnConfirmButtonClick, &DialogParams::OnClickConfirm},
      {"cancel", &DialogForm::OnCancelButtonClick, &DialogParams::OnClickCancel},
      {"other", &DialogForm::OnOtherButtonClick, &DialogParams::OnClickOther},
      {"confirm without action", &DialogForm::OnConfirmButtonClick, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> calls;
    auto params = std::make_shared<DialogParams>();
    params->Mode = 3;
    params->Title = "Question";
    params->PauseGame = true;
    params->UserData = "the data";
    DialogForm* seen = nullptr;
    // Builds an action that notes its name, the data it was given and the state at the moment it
    // runs. The confirm action should note "confirm:the data hidden paused": the form is already
    // hidden, but the game not yet resumed.
    auto record = [&](std::string name) {
      return DialogAction::Make([&calls, &seen, this, name](std::string data) {
        seen = forms_.GameData().DialogUI().Get();
        calls.push_back(name + ":" + data + (seen->GetGameObject().ActiveSelf() ? " shown" : " hidden") +
                        (Paused() ? " paused" : " running"));
      });
    };
    params->OnClickConfirm = record("confirm");
    params->OnClickCancel = record("cancel");
    params->OnClickOther = record("other");
    // Takes the action away from an otherwise complete record, to show that a press still hides,
    // cleans up and resumes.
    if (c.action == nullptr) {
      params->OnClickConfirm = nullptr;
    }
    DialogForm& dialog = Open(params);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(dialog.PauseGame());
    (dialog.*c.click)();
    const std::string name = c.action == &DialogParams::OnClickCancel  ? "cancel"
                             : c.action == &DialogParams::OnClickOther ? "other"
                                                                       : "confirm";
    // Exactly one entry is expected, so an action that ran twice, or a second button's action,
    // would fail as well.
    EXPECT_EQ(calls, c.action == nullptr ? std::vector<std::string>{}
                                         : std::vector<std::string>{name + ":the data hidden paused"});
    EXPECT_FALSE(dialog.GetGameObject().ActiveSelf());
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(dialog.PauseGame());
    // Clean-up puts the form back to mode 1 with empty texts and default labels, and lets go of
    // the record.
    EXPECT_EQ(dialog.DialogMode(), 1);
    EXPECT_EQ(dialog.mTitleText->GetText(), "");
    EXPECT_EQ(dialog.UserData(), "");
    EXPECT_EQ(dialog.Params(), nullptr);
    EXPECT_EQ(Labels(dialog.mConfirmTexts), std::vector<std::string>(3, "OK"));
    // The actions are gone with the record.
    calls.clear();
    // A press on the cleaned form finds no record and must do nothing.
    dialog.OnConfirmButtonClick();
    EXPECT_TRUE(calls.empty());
  }
}

// The action runs in the middle of the first dialog's press. The clean-up that follows must notice
// that a new record has taken over, or it would wipe and hide the second dialog.
TEST_F(DialogFormTest, AnActionThatOpensANewDialogKeepsItAndItsPauseDecides) {
  auto second = std::make_shared<DialogParams>();
  second->Mode = 1;
  second->Title = "Second";
  second->UserData = "next";
  auto first = std::make_shared<DialogParams>();
  first->Mode = 2;
  first->Title = "First";
  first->PauseGame = true;
  first->OnClickCancel =
      DialogAction::Make([&](std::string) { Brem::NativeUIExtension::OpenNativeDialog(nullptr, second); });
  DialogForm& dialog = Open(first);
  EXPECT_TRUE(Paused());
  dialog.OnCancelButtonClick();
  EXPECT_TRUE(dialog.GetGameObject().ActiveSelf());
  // Comparing the record itself shows that the second dialog was kept whole, not just its title.
  EXPECT_EQ(dialog.Params(), second);
  EXPECT_EQ(dialog.mTitleText->GetText(), "Second");
  EXPECT_EQ(dialog.UserData(), "next");
  EXPECT_EQ(LayoutsShown(dialog), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(Paused());  // the new dialog does not pause

  // Replacing a pausing dialog with one that does not pause resumes too.
  Open(first);
  EXPECT_TRUE(Paused());
  Open(second);
  EXPECT_FALSE(Paused());
  // The second record has no actions, so this press only closes the form.
  dialog.OnConfirmButtonClick();
  EXPECT_FALSE(dialog.GetGameObject().ActiveSelf());
}

// An error from a script action must not leave the game paused or the dialog half closed. Clean-up
// still runs, and the error is passed on only afterwards.
TEST_F(DialogFormTest, AnActionThatRaisesStillCleansUpAndResumesAndTheErrorReachesTheCaller) {
  struct Case {
    const char* name;
    const char* action;
    const char* title_after;  // empty: cleaned up
  };
  const std::vector<Case> cases = {
      {"raises", "error('boom')", ""},
      {"opens a new dialog, then raises",
       "local next = Brem.DialogParams() next.Mode = 1 next.Title = 'Next' "
       "Brem.Game.GameData:OpenDialog(next) error('boom')",
       "Next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The action's body is spliced into the Lua function, so the error is raised inside a real
    // script callback and comes back through the native press.
    forms_.boot_.Env().DoString(std::string(R"(
      local params = Brem.DialogParams()
      params.Mode = 1
      params.Title = "Failing"
      params.PauseGame = true
      params.OnClickConfirm = function(data) )") +
                                    c.action + R"( end
      Brem.Game.GameData:OpenDialog(params)
    )",
                                "=test");
    DialogForm& dialog = *forms_.GameData().DialogUI().Get();
    EXPECT_TRUE(Paused());
    EXPECT_THROW(dialog.OnConfirmButtonClick(), scripting::LuaError);
    // Holds in both cases: the first has no dialog left, and the dialog opened by the second does
    // not ask for a pause.
    EXPECT_FALSE(Paused());
    EXPECT_EQ(dialog.mTitleText->GetText(), c.title_after);
    // An empty expected title means that the form was cleaned, so the record must be gone and the
    // form hidden; with "Next" both must remain.
    EXPECT_EQ(dialog.Params() == nullptr, std::string(c.title_after).empty());
    EXPECT_EQ(dialog.GetGameObject().ActiveSelf(), !std::string(c.title_after).empty());
  }
}

// Goes through the template's own button and a Lua record, so it covers the wiring that the tests
// calling the click methods directly pass by.
TEST_F(DialogFormTest, TheTemplatesButtonsAndScriptsReachTheDialog) {
  forms_.boot_.Env().DoString(R"(
    answers = {}
    local params = Brem.DialogParams()
    params.Mode = 2
    params.Title = "From Lua"
    params.UserData = "u"
    params.OnClickCancel = function(data) answers[#answers + 1] = "cancel " .. data end
    Brem.Game.GameData:OpenDialog(params)
  )",
                              "=test");
  DialogForm& dialog = *forms_.GameData().DialogUI().Get();
  // The cancel button of the second layout, as a click would press it.
  auto* cancel =
      dialog.mModeObjects[1]->GetTransform().GetChild(1).GetGameObject().GetComponent<engine::Button>();
  // The lookup goes by child position in the layout, so a rearranged template shows up here and
  // not as a null access below.
  ASSERT_NE(cancel, nullptr);
  // Raises the button's click event; the script's answer proves that the event is bound to the
  // form's cancel handling.
  cancel->OnClick().Invoke();
  EXPECT_EQ(forms_.boot_.Eval<std::string>("return answers[1]"), "cancel u");
  EXPECT_FALSE(dialog.GetGameObject().ActiveSelf());
  EXPECT_EQ(forms_.boot_.Eval<int>("return Brem.Game.GameData:GetFadeStatus()"), 0);
}

}  // namespace
}  // namespace brem_test
