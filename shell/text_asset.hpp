#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Brem {

// The text of an asset that ships with the application: NAME is a path below
// FOLDER, the project folder. None for an empty name or when no file is there.
// Throws std::invalid_argument for a name that leads out of FOLDER and
// std::system_error for a file that cannot be read.
std::optional<std::string> ReadTextAsset(const std::filesystem::path& folder, std::string_view name);

}  // namespace Brem
