#include "shell/dialog_form.hpp"

#include "platform/framework/base_component.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"

namespace Brem {

namespace {

void SetText(const engine::Handle<engine::Text>& text, std::string value) {
  if (engine::Text* element = text.Get()) {
    element->SetText(std::move(value));
  }
}

void SetGamePaused(bool paused) {
  framework::BaseComponent* base = Game::Base.Get();
  if (base == nullptr) {
    return;
  }
  if (paused) {
    base->PauseGame();
  } else {
    base->ResumeGame();
  }
}

}  // namespace

void DialogForm::OnOpen(const std::shared_ptr<DialogParams>& userData) {
  if (!userData) {
    framework::Log::Warning("DialogParams is invalid.");
    return;
  }
  ++opened_;
  const bool was_paused = mPauseGame;
  mDialogParams = userData;
  mDialogMode = userData->Mode;
  for (std::size_t i = 0; i < mModeObjects.size(); ++i) {
    if (engine::GameObject* layout = mModeObjects[i].Get()) {
      layout->SetActive(static_cast<std::int64_t>(i) + 1 == mDialogMode);
    }
  }
  SetText(mTitleText, userData->Title);
  SetText(mMessageText, userData->Message);
  mPauseGame = userData->PauseGame;
  if (mPauseGame) {
    SetGamePaused(true);
  } else if (was_paused) {
    // A dialog that paused the game was replaced by one that does not.
    SetGamePaused(false);
  }
  mUserData = userData->UserData;
  SetLabels(mConfirmTexts, userData->ConfirmText, kConfirmKey);
  mOnClickConfirm = userData->OnClickConfirm;
  SetLabels(mCancelTexts, userData->CancelText, kCancelKey);
  mOnClickCancel = userData->OnClickCancel;
  SetLabels(mOtherTexts, userData->OtherText, kOtherKey);
  mOnClickOther = userData->OnClickOther;
}

void DialogForm::OnConfirmButtonClick() {
  Click(&DialogForm::mOnClickConfirm);
}
void DialogForm::OnCancelButtonClick() {
  Click(&DialogForm::mOnClickCancel);
}
void DialogForm::OnOtherButtonClick() {
  Click(&DialogForm::mOnClickOther);
}

void DialogForm::Click(DialogAction DialogForm::*action) {
  if (GameDataComponent* game_data = Game::GameData.Get()) {
    game_data->CloseDialog();
  }
  const std::uint64_t opened = opened_;
  // Copies: the action may open a new dialog, which replaces both.
  const DialogAction run = this->*action;
  const std::string user_data = mUserData;
  // An action that opened a new dialog keeps the new dialog's content. One
  // that fails is cleaned up after all, so a paused game does not stay paused.
  try {
    if (run) {
      run(user_data);
    }
  } catch (...) {
    if (opened_ == opened) {
      OnClose();
    }
    throw;
  }
  if (opened_ == opened) {
    OnClose();
  }
}

void DialogForm::OnClose() {
  if (mPauseGame) {
    SetGamePaused(false);
  }
  mDialogMode = 1;
  SetText(mTitleText, "");
  SetText(mMessageText, "");
  mPauseGame = false;
  mUserData.clear();
  SetLabels(mConfirmTexts, "", kConfirmKey);
  SetLabels(mCancelTexts, "", kCancelKey);
  SetLabels(mOtherTexts, "", kOtherKey);
  mOnClickConfirm = nullptr;
  mOnClickCancel = nullptr;
  mOnClickOther = nullptr;
  mDialogParams.reset();
}

void DialogForm::SetLabels(const std::vector<engine::Handle<engine::Text>>& labels, const std::string& text,
                           const char* default_key) const {
  std::string label = text;
  if (label.empty()) {
    const framework::LocalizationComponent* localization = Game::Localization.Get();
    if (localization != nullptr) {
      label = localization->Manager().GetString(default_key);
    }
  }
  for (const auto& element : labels) {
    SetText(element, label);
  }
}

}  // namespace Brem
