#include "shell/dialog_answers.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace Brem {

std::optional<DialogButton> ParseDialogButton(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, DialogButton>, 6> kNames{{
      {"1", DialogButton::Confirm},
      {"2", DialogButton::Cancel},
      {"3", DialogButton::Other},
      {"confirm", DialogButton::Confirm},
      {"cancel", DialogButton::Cancel},
      {"other", DialogButton::Other},
  }};
  for (const auto& [name, button] : kNames) {
    if (name == text) {
      return button;
    }
  }
  return std::nullopt;
}

std::vector<DialogButton> ParseDialogAnswers(std::string_view list) {
  std::vector<DialogButton> answers;
  while (true) {
    const auto comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const auto button = ParseDialogButton(item);
    if (!button) {
      throw std::invalid_argument(
          "--answer takes dialog buttons 1, 2, 3 (or confirm, cancel, other) separated by "
          "commas, not \"" +
          std::string(item) + "\"");
    }
    answers.push_back(*button);
    if (comma == std::string_view::npos) {
      return answers;
    }
    list.remove_prefix(comma + 1);
  }
}

}  // namespace Brem
