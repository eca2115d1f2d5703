#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/text.hpp"
#include "shell/dialog_params.hpp"

namespace Brem {

// The native dialog: a title, a message and the button layout of its mode,
// configured by a DialogParams record. The template binds its buttons to the
// three click operations.
class DialogForm final : public engine::Component {
 public:
  static constexpr const char* kConfirmKey = "ConfirmButton";
  static constexpr const char* kCancelKey = "CancelButton";
  static constexpr const char* kOtherKey = "Dialog.OtherButton";

  std::string_view TypeName() const noexcept override { return "DialogForm"; }

  engine::Handle<engine::Text> mTitleText;
  engine::Handle<engine::Text> mMessageText;
  // Element i is the layout of mode i + 1.
  std::vector<engine::Handle<engine::GameObject>> mModeObjects;
  // The labels of every layout.
  std::vector<engine::Handle<engine::Text>> mConfirmTexts;
  std::vector<engine::Handle<engine::Text>> mCancelTexts;
  std::vector<engine::Handle<engine::Text>> mOtherTexts;

  int DialogMode() const noexcept { return mDialogMode; }
  bool PauseGame() const noexcept { return mPauseGame; }
  const std::string& UserData() const noexcept { return mUserData; }
  const std::shared_ptr<DialogParams>& Params() const noexcept { return mDialogParams; }

  // Shows the record's content; none logs a warning and changes nothing.
  void OnOpen(const std::shared_ptr<DialogParams>& userData);
  // Each hides the dialog, runs its action with the user data, then cleans up.
  void OnConfirmButtonClick();
  void OnCancelButtonClick();
  void OnOtherButtonClick();

 private:
  void Click(DialogAction DialogForm::*action);
  void OnClose();
  void SetLabels(const std::vector<engine::Handle<engine::Text>>& labels, const std::string& text,
                 const char* default_key) const;

  std::shared_ptr<DialogParams> mDialogParams;
  int mDialogMode = 1;
  bool mPauseGame = false;
  std::string mUserData;
  DialogAction mOnClickConfirm;
  DialogAction mOnClickCancel;
  DialogAction mOnClickOther;
  // Counts OnOpen calls, so a click can tell that its action opened a new
  // dialog.
  std::uint64_t opened_ = 0;
};

}  // namespace Brem
