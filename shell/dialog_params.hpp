#pragma once

#include <string>

#include "platform/engine/callback.hpp"

namespace Brem {

// A dialog button's action; it receives the dialog's UserData.
using DialogAction = engine::Callback<void(std::string)>;

// What the native dialog shows and does (plain record, every member writable
// by scripts).
struct DialogParams {
  // Which button layout: 1, 2 or 3.
  int Mode = 0;
  std::string Title;
  std::string Message;
  // Pause the game while the dialog is open.
  bool PauseGame = false;
  // Empty labels take the localized defaults.
  std::string ConfirmText;
  DialogAction OnClickConfirm;
  std::string CancelText;
  DialogAction OnClickCancel;
  std::string OtherText;
  DialogAction OnClickOther;
  std::string UserData;
};

}  // namespace Brem
