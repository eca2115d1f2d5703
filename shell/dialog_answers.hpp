#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace Brem {

// The buttons of the native dialog, as bremhost's --answer names them.
enum class DialogButton { Confirm = 1, Cancel = 2, Other = 3 };

// One answer: "1", "2", "3" or "confirm", "cancel", "other"; none otherwise.
std::optional<DialogButton> ParseDialogButton(std::string_view text);
// A comma-separated list of answers. Throws std::invalid_argument naming the
// first item that is not one.
std::vector<DialogButton> ParseDialogAnswers(std::string_view list);

}  // namespace Brem
