#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Joins a relative path from outside (a script, a packet, a file) to ROOT and
// returns the result, refusing anything that could leave ROOT: an absolute
// path, a ".." component, or a symbolic link inside ROOT that leads out.
// Throws std::invalid_argument naming the path.
std::filesystem::path JoinInside(const std::filesystem::path& root, std::string_view relative);

}  // namespace engine
