#pragma once

#include <filesystem>
#include <string>

#include "shell/game_data_component.hpp"

namespace Brem {

// The project's boot form templates (the gameData section), as paths below
// the project folder; empty takes the host's own template of that form.
struct BootFormAssets {
  std::string loading;
  std::string dialog;
  std::string fade;
};

// Loads the three templates. A named file that is not there, or a template
// that does not load, throws std::runtime_error naming the member and the
// fault: the boot chain cannot run without its loading screen and dialog.
BootFormTemplates LoadBootFormTemplates(const std::filesystem::path& project_folder,
                                        const BootFormAssets& assets);

}  // namespace Brem
