#include "shell/terminal_mirror.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/procedure_component.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_lua.hpp"

namespace Brem {

namespace {

constexpr int kBarWidth = 20;

// A shown text as printable: the texts come from scripts, dictionaries and
// server replies, and must neither drive the terminal nor forge lines of
// bremhost's own.
std::string TextOf(const engine::Handle<engine::Text>& text) {
  const engine::Text* element = text.Get();
  return element != nullptr && element->GetGameObject().ActiveInHierarchy()
             ? framework::EscapeControl(element->GetText(), false)
             : std::string();
}

// A shown message keeps its lines, each indented below the dialog's title.
std::string MessageOf(const engine::Handle<engine::Text>& text) {
  const engine::Text* element = text.Get();
  if (element == nullptr || !element->GetGameObject().ActiveInHierarchy()) {
    return {};
  }
  std::string message;
  for (const char c : framework::EscapeControl(element->GetText(), true)) {
    message += c == '\n' ? std::string("\n  ") : std::string(1, c);
  }
  return message;
}

// The label on the layout shown.
std::string ShownLabel(const std::vector<engine::Handle<engine::Text>>& labels) {
  for (const auto& label : labels) {
    if (const engine::Text* text = label.Get();
        text != nullptr && text->GetGameObject().ActiveInHierarchy()) {
      return framework::EscapeControl(text->GetText(), false);
    }
  }
  return {};
}

// The buttons a dialog of this mode shows, with their labels.
std::vector<std::pair<DialogButton, std::string>> Buttons(const DialogForm& dialog) {
  std::vector<std::pair<DialogButton, std::string>> buttons;
  const int mode = dialog.DialogMode();
  if (mode >= 1 && mode <= 3) {
    buttons.emplace_back(DialogButton::Confirm, ShownLabel(dialog.mConfirmTexts));
  }
  if (mode >= 2 && mode <= 3) {
    buttons.emplace_back(DialogButton::Cancel, ShownLabel(dialog.mCancelTexts));
  }
  if (mode == 3) {
    buttons.emplace_back(DialogButton::Other, ShownLabel(dialog.mOtherTexts));
  }
  return buttons;
}

bool Shows(const DialogForm& dialog, DialogButton button) {
  for (const auto& [shown, label] : Buttons(dialog)) {
    if (shown == button) {
      return true;
    }
  }
  return false;
}

// The boot chain runs until the scripts' main loop is entered.
bool BootChainRuns() {
  const framework::ProcedureComponent* procedures = Game::Procedure.Get();
  const framework::ProcedureBase* current = procedures != nullptr ? procedures->CurrentProcedure() : nullptr;
  return current != nullptr && dynamic_cast<const ProcedureLua*>(current) == nullptr;
}

}  // namespace

TerminalMirror::TerminalMirror(engine::World& world, const HostOptions& options)
    : world_(world),
      hook_(world.AddHook(engine::FramePhase::EndOfFrame, [this] { Frame(); })),
      terminal_out_(::isatty(STDOUT_FILENO) == 1),
      terminal_keys_(!options.answers && ::isatty(STDIN_FILENO) == 1),
      keyboard_window_(!options.answers && options.window),
      keyboard_(terminal_keys_ || keyboard_window_),
      given_answers_(options.answers.has_value()) {
  if (options.answers) {
    answers_.assign(options.answers->begin(), options.answers->end());
  }
}

TerminalMirror::~TerminalMirror() {
  world_.RemoveHook(hook_);
  if (terminal_out_ && loading_shown_) {
    std::cout << "\n" << std::flush;
  }
}

void TerminalMirror::Frame() {
  if (Game::GameData.Get() == nullptr) {
    return;
  }
  if (terminal_out_ || given_answers_) {
    MirrorLoading();
  }
  MirrorDialog();
}

void TerminalMirror::MirrorLoading() {
  const LoadingForm* form = Game::GameData->mLoadingFormUI().Get();
  const bool shown = form != nullptr && form->GetGameObject().ActiveInHierarchy();
  if (!shown) {
    if (loading_shown_ && terminal_out_) {
      std::cout << "\n" << std::flush;
    }
    loading_shown_ = false;
    loading_line_.clear();
    return;
  }
  const engine::Slider* bar = form->mProgressSlider.Get();
  const float progress = bar != nullptr ? std::clamp(bar->NormalizedValue(), 0.0f, 1.0f) : 0.0f;
  const int filled = static_cast<int>(std::lround(progress * kBarWidth));
  // Off a terminal only the texts make a new line, not every step of the bar.
  std::string texts = TextOf(form->mDescriptionText);
  for (const auto* part : {&form->mTipsText, &form->versionText}) {
    const std::string text = TextOf(*part);
    if (!text.empty()) {
      texts += (texts.empty() ? "" : "  |  ") + text;
    }
  }
  const std::string percent = std::to_string(std::lround(progress * 100.0f)) + " %";
  if (terminal_out_) {
    const std::string line =
        "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " + percent + "  " + texts;
    if (line != loading_line_) {
      std::cout << "\r\033[K" << line << std::flush;
      loading_line_ = line;
    }
  } else if (texts != loading_line_ || !loading_shown_) {
    std::cout << "loading: " << percent << "  " << texts << "\n" << std::flush;
    loading_line_ = texts;
  }
  loading_shown_ = true;
}

void TerminalMirror::MirrorDialog() {
  const DialogForm* dialog = Game::GameData->DialogUI().Get();
  if (dialog == nullptr || !dialog->GetGameObject().ActiveInHierarchy() || !dialog->Params()) {
    dialog_.reset();
    waiting_ = false;
    return;
  }
  if (dialog->Params() == dialog_) {
    if (waiting_) {
      if (const auto button = ReadKeyboard()) {
        if (Shows(*dialog, *button)) {
          Answer(*button);
        } else {
          std::cout << "no such button; answer with a button's number: " << std::flush;
        }
      } else if (!keyboard_) {
        std::cout << "\n";
        NoAnswer(TextOf(dialog->mTitleText));
      }
    }
    return;
  }
  dialog_ = dialog->Params();
  waiting_ = false;
  if (terminal_out_ && loading_shown_) {
    std::cout << "\n";
    loading_line_.clear();
  }
  std::cout << "dialog: " << TextOf(dialog->mTitleText) << "\n";
  if (const std::string message = MessageOf(dialog->mMessageText); !message.empty()) {
    std::cout << "  " << message << "\n";
  }
  std::cout << " ";
  for (const auto& [button, label] : Buttons(*dialog)) {
    std::cout << " [" << static_cast<int>(button) << "] " << label;
  }
  std::cout << "\n" << std::flush;
  const std::string title = TextOf(dialog->mTitleText);
  while (!answers_.empty()) {
    const DialogButton button = answers_.front();
    answers_.pop_front();
    if (Shows(*dialog, button)) {
      Answer(button);
      return;
    }
    framework::Log::Warning("bremhost: the dialog \"" + title + "\" has no button " +
                            std::to_string(static_cast<int>(button)) + "; taking the next answer");
  }
  if (keyboard_) {
    std::cout << "answer with a button's number: " << std::flush;
    waiting_ = true;
    return;
  }
  NoAnswer(title);
}

void TerminalMirror::NoAnswer(const std::string& title) {
  if (BootChainRuns()) {
    framework::Log::Error("bremhost: the boot chain cannot go on without an answer to the dialog \"" + title +
                          "\"; give one with --answer");
    failed_ = true;
    framework::GameEntry::Shutdown(framework::ShutdownType::Quit);
    return;
  }
  framework::Log::Warning("bremhost: the dialog \"" + title + "\" stays open: " +
                          (given_answers_ ? "the --answer list has run out"
                           : input_ended_ ? "the terminal's input has ended"
                                          : "no terminal to answer it"));
}

void TerminalMirror::Answer(DialogButton button) {
  DialogForm* dialog = Game::GameData->DialogUI().Get();
  if (dialog == nullptr) {
    return;
  }
  const auto buttons = Buttons(*dialog);
  std::string label;
  for (const auto& [shown, text] : buttons) {
    if (shown == button) {
      label = text;
    }
  }
  std::cout << "answer: [" << static_cast<int>(button) << "] " << label << "\n" << std::flush;
  waiting_ = false;
  // Whatever is open after the click is a new dialog, even one its action
  // reopened with the same record.
  dialog_.reset();
  switch (button) {
    case DialogButton::Confirm:
      dialog->OnConfirmButtonClick();
      break;
    case DialogButton::Cancel:
      dialog->OnCancelButtonClick();
      break;
    case DialogButton::Other:
      dialog->OnOtherButtonClick();
      break;
  }
}

void TerminalMirror::TypeKeys(std::string_view keys) {
  // Keys typed in play are no answers to a dialog that opens later.
  if (waiting_) {
    window_keys_ += keys;
  }
}

std::optional<DialogButton> TerminalMirror::ReadKeyboard() {
  std::optional<DialogButton> answer;
  auto typed = [this, &answer](char c) {
    if (c != '\n') {
      typed_ += c;
      return;
    }
    const auto button = ParseDialogButton(typed_);
    typed_.clear();
    if (button) {
      answer = button;
    } else {
      std::cout << "answer with a button's number: " << std::flush;
    }
  };
  std::size_t used = 0;
  while (!answer && used < window_keys_.size()) {
    typed(window_keys_[used++]);
  }
  window_keys_.erase(0, used);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (!answer && terminal_keys_ && ::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) {
      // The end of input: only the window, if any, is left to answer.
      terminal_keys_ = false;
      keyboard_ = waiting_ = keyboard_window_;
      input_ended_ = true;
      return std::nullopt;
    }
    typed(c);
  }
  return answer;
}

}  // namespace Brem
