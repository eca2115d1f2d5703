// bremhost: runs a Brem project until its scripts quit, a signal arrives or a
// limit given on the command line is reached.
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/log.hpp"
#include "shell/fleet_place.hpp"
#include "shell/host.hpp"
#include "shell/host_options.hpp"
#include "shell/run_progress.hpp"
#include "shell/run_summary.hpp"

int main(int argc, char** argv) {
  Brem::HostOptions options;
  const auto started = std::chrono::steady_clock::now();
  try {
    options = Brem::HostOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    framework::Log::SetLevel(framework::ParseLogLevel(options.log_level));
    // One client of a fleet: its own instance, device id and folders.
    Brem::SetCurrentFleetPlace(Brem::ResolveFleetPlace(options, Brem::ProcessEnvironment()));
    Brem::ApplyFleetPlace(Brem::CurrentFleetPlace(), options);
  } catch (const std::exception& error) {
    std::cerr << "bremhost: " << error.what() << "\n" << Brem::HostOptions::Usage();
    return 2;
  }
  if (options.help) {
    std::cout << Brem::HostOptions::Usage();
    return 0;
  }
  framework::Log::AddSink(std::make_shared<framework::ConsoleSink>());
  if (options.log_file) {
    try {
      framework::Log::AddSink(std::make_shared<framework::FileSink>(options.log_file->string()));
    } catch (const std::exception& error) {
      std::cerr << "bremhost: " << error.what() << "\n";
      return 2;
    }
  }
  std::optional<Brem::RunProgressWriter> progress;
  if (options.summary) {
    progress.emplace(Brem::ProgressFile(*options.summary));
  }
  const Brem::HostOutcome outcome = Brem::RunHostForOutcome(options, BREM_DEFAULT_PROJECT);
  if (options.summary) {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    const auto summary = Brem::RunSummary(Brem::CurrentFleetPlace(), outcome, seconds.count());
    const bool written = Brem::WriteRunSummary(*options.summary, summary);
    progress->Finish();
    if (!written && outcome.status == 0) {
      return 1;
    }
  }
  return outcome.status;
}
