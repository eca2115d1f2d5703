#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bremfleet {

// Starts ARGV (ARGV[0] a path, never a shell) with the process's environment
// plus EXTRA, its standard output and error appended to LOG (none: kept),
// in its own process group. It is sent SIGTERM, a quit request, when this
// process dies.
// Throws std::runtime_error when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra,
            const std::optional<std::filesystem::path>& log);

// Runs ARGV to its end and returns its exit status (128 + the signal when one
// ended it) and its standard output.
struct Finished {
  int status = -1;
  std::string output;
};
Finished RunToEnd(const std::vector<std::string>& argv);

// Exit status of a waitpid status word: 128 + the signal when one ended it.
int ExitStatusOf(int wait_status) noexcept;

// SIGINT and SIGTERM only count here; QuitRequests tells how many came.
void RouteQuitSignals();
int QuitRequests() noexcept;

// The folder of this program (bremhost is looked for beside it).
std::filesystem::path ProgramFolder();

}  // namespace bremfleet
