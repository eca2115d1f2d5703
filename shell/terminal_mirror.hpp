#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/world.hpp"
#include "shell/dialog_answers.hpp"
#include "shell/dialog_params.hpp"
#include "shell/host_options.hpp"

namespace Brem {

// bremhost's view of the boot forms on standard output: the loading screen
// (bar, description, tip, version) and the native dialog (title, message,
// buttons). Dialogs are answered by --answer in order, else from the
// keyboard when standard input is a terminal or a desktop window is open;
// without an answer the dialog stays open (said once), and a dialog of the
// boot chain ends the run.
// Installed on the world's end of frame for the life of the object.
class TerminalMirror {
 public:
  TerminalMirror(engine::World& world, const HostOptions& options);
  ~TerminalMirror();
  TerminalMirror(const TerminalMirror&) = delete;
  TerminalMirror& operator=(const TerminalMirror&) = delete;

  // Keys typed in the desktop window; while a dialog waits for the keyboard
  // they answer as the terminal's do.
  void TypeKeys(std::string_view keys);

  // A dialog of the boot chain had no answer.
  bool Failed() const noexcept { return failed_; }

 private:
  void Frame();
  void MirrorLoading();
  void MirrorDialog();
  void Answer(DialogButton button);
  // Nothing can answer the dialog: the boot chain's run fails, any other
  // dialog stays open.
  void NoAnswer(const std::string& title);
  // The keyboard's answer once a whole line is there, or none.
  std::optional<DialogButton> ReadKeyboard();

  engine::World& world_;
  engine::HookId hook_;
  bool terminal_out_;
  bool terminal_keys_;   // standard input is a terminal that may answer
  bool keyboard_window_;  // a desktop window may answer
  bool keyboard_;
  std::string window_keys_;
  bool input_ended_ = false;  // the terminal's input reached its end
  bool given_answers_;
  std::deque<DialogButton> answers_;
  bool failed_ = false;
  bool loading_shown_ = false;
  std::string loading_line_;
  std::shared_ptr<DialogParams> dialog_;  // the dialog last shown
  bool waiting_ = false;                  // it waits for the keyboard
  std::string typed_;
};

}  // namespace Brem
