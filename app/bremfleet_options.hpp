#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bremfleet {

// The command line of bremfleet: a command, the project, how many clients,
// and the bremhost options after "--".
struct FleetOptions {
  std::string command;  // "run", "slurm", "k8s" or "report"
  std::filesystem::path project;  // for "report", the summaries folder
  std::int64_t count = 0;
  std::optional<std::int64_t> parallel;
  std::optional<double> seconds;
  std::optional<std::string> partition;
  std::optional<std::string> time;
  std::optional<std::filesystem::path> shared;
  std::optional<std::string> image;
  std::filesystem::path out = "bremfleet-out";
  std::string fleet_id = "brem";
  std::optional<std::filesystem::path> bremhost;
  std::vector<std::string> host_options;
  bool help = false;

  // Throws std::invalid_argument with a message fit for the terminal.
  static FleetOptions Parse(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace bremfleet
