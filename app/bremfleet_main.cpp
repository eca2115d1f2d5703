// bremfleet: runs a fleet of headless bremhost clients on this machine, as a
// Slurm job array or as a Kubernetes Indexed Job, and merges their summaries.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/bremfleet_commands.hpp"
#include "app/bremfleet_process.hpp"
#include "app/bremfleet_report.hpp"

namespace bremfleet {

Layout MakeLayout(const FleetOptions& options, const std::filesystem::path& root) {
  Layout layout;
  layout.project = std::filesystem::absolute(options.project);
  layout.bremhost = options.bremhost ? std::filesystem::absolute(*options.bremhost) : ProgramFolder() / "bremhost";
  const auto base = std::filesystem::absolute(root);
  layout.summaries = base / "summaries";
  layout.logs = base / "logs";
  layout.persistent = base / "persistent";
  for (const auto& folder : {layout.summaries, layout.logs, layout.persistent}) {
    std::filesystem::create_directories(folder);
  }
  // A summary left by an earlier run in the same folder would stand in for
  // an instance of this one that never wrote its own; its progress file
  // would count in this run's rate.
  for (std::int64_t instance = 0; instance < options.count; ++instance) {
    std::filesystem::remove(SummaryFile(layout.summaries, instance));
    std::filesystem::remove(ProgressFile(layout.summaries, instance));
  }
  return layout;
}

std::vector<std::string> ClientArguments(const FleetOptions& options, const Layout& layout,
                                         std::optional<std::int64_t> instance, std::optional<double> seconds) {
  std::vector<std::string> argv{layout.bremhost.string(), layout.project.string()};
  if (instance) {
    argv.insert(argv.end(), {"--instance", std::to_string(*instance), "--summary",
                             (layout.summaries / ("instance-" + std::to_string(*instance) + ".json")).string()});
  }
  argv.insert(argv.end(), {"--persistent", layout.persistent.string()});
  if (seconds) {
    argv.insert(argv.end(), {"--seconds", std::to_string(*seconds)});
  }
  argv.insert(argv.end(), options.host_options.begin(), options.host_options.end());
  return argv;
}

std::map<std::string, std::string> ClientEnvironment(const FleetOptions& options) {
  return {{"BREM_FLEET_COUNT", std::to_string(options.count)}, {"BREM_FLEET_ID", options.fleet_id}};
}

std::string ShellQuote(const std::string& value) {
  std::string quoted = "'";
  for (const char c : value) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace bremfleet

int main(int argc, char** argv) {
  bremfleet::FleetOptions options;
  try {
    options = bremfleet::FleetOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::cerr << "bremfleet: " << error.what() << "\n" << bremfleet::FleetOptions::Usage();
    return 2;
  }
  if (options.help) {
    std::cout << bremfleet::FleetOptions::Usage();
    return 0;
  }
  try {
    if (options.command == "run") {
      return bremfleet::RunLocally(options);
    }
    if (options.command == "slurm") {
      return bremfleet::RunOnSlurm(options);
    }
    if (options.command == "report") {
      std::filesystem::create_directories(options.out);
      return bremfleet::WriteReport(options.out,
                                    bremfleet::MergeReport(options.project, options.count, options.fleet_id, {}));
    }
    return bremfleet::WriteKubernetesJob(options);
  } catch (const std::exception& error) {
    std::cerr << "bremfleet: " << error.what() << "\n";
    return 1;
  }
}
