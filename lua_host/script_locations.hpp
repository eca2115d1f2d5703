#pragma once

#include <filesystem>
#include <optional>

namespace Brem {

// Where a Lua component finds scripts, given by the boot as absolute paths.
struct ScriptLocations {
  // The application's persistent folder (downloaded updates) and streaming
  // folder (scripts shipped with the package).
  std::filesystem::path persistent;
  std::filesystem::path streaming;
  // The streaming source is the package's asset store (on Android), not the
  // streaming folder.
  bool package_assets = false;
  // Editor resource mode: the work tree's Product folder, whose Lua folder
  // holds the loose scripts. None in package mode.
  std::optional<std::filesystem::path> work_tree;
};

}  // namespace Brem
