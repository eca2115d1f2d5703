#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/bremfleet_options.hpp"

namespace bremfleet {

// Where a fleet's files go: summaries, client logs, persistent folders.
struct Layout {
  std::filesystem::path project;  // absolute
  std::filesystem::path bremhost;
  std::filesystem::path summaries;
  std::filesystem::path logs;
  std::filesystem::path persistent;
};
// Under ROOT; creates the folders.
Layout MakeLayout(const FleetOptions& options, const std::filesystem::path& root);

// bremhost's command line for INSTANCE (none: the scheduler's index).
std::vector<std::string> ClientArguments(const FleetOptions& options, const Layout& layout,
                                         std::optional<std::int64_t> instance, std::optional<double> seconds);
// What every client finds in its environment: the fleet's size and id.
std::map<std::string, std::string> ClientEnvironment(const FleetOptions& options);

int RunLocally(const FleetOptions& options);
int RunOnSlurm(const FleetOptions& options);
int WriteKubernetesJob(const FleetOptions& options);

// VALUE as one word of a POSIX shell: in single quotes, each quote inside
// closed, escaped and reopened.
std::string ShellQuote(const std::string& value);

}  // namespace bremfleet
