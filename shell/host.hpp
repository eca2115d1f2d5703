#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "shell/host_options.hpp"

namespace Brem {

// Runs a project the way bremhost does: reads the project file, changes into
// the project's folder, configures keys and application facts, builds the
// boot root (framework components, then the program's Lua and timer
// components and the entry object), and runs frames until the scripts quit,
// a signal arrives or a limit of the options is reached. The entrance
// procedure runs the script start-up sequence and then hands every frame to
// the scripts.
//
// Returns the process exit status: 0 after a clean stop, 1 when the project
// cannot be loaded or the scripts fail to start (a main script that is
// missing, does not compile or raises, a bundle that cannot be read, a
// "ClientEnter" that raises), 2 at once when --window finds no display. A
// second quit signal ends the process at once with 128 + the signal's number.
int RunHost(const HostOptions& options, const std::filesystem::path& default_project);

// How a run ended, for its summary: the exit status, why in a few words, and
// the frames it ran.
struct HostOutcome {
  int status = 0;
  std::string reason;
  std::int64_t frames = 0;
};
HostOutcome RunHostForOutcome(const HostOptions& options, const std::filesystem::path& default_project);

}  // namespace Brem
