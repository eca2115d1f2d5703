// bremfleet slurm: one client per task of a Slurm job array. Slurm schedules,
// places and retries; this writes the batch script, submits it, follows the
// job until it leaves the queue and merges the summaries.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app/bremfleet_commands.hpp"
#include "app/bremfleet_process.hpp"
#include "app/bremfleet_report.hpp"
#include "platform/base/files.hpp"

namespace bremfleet {

namespace {

// Every value is quoted for the shell that runs the script; only the task
// index is left to it.
std::string BatchScript(const FleetOptions& options, const Layout& layout) {
  std::ostringstream script;
  script << "#!/bin/sh\n# bremfleet: one client of the fleet per array task.\n";
  for (const auto& [name, value] : ClientEnvironment(options)) {
    script << "export " << name << "=" << ShellQuote(value) << "\n";
  }
  script << "exec";
  for (const auto& word : ClientArguments(options, layout, std::nullopt, std::nullopt)) {
    script << " " << ShellQuote(word);
  }
  script << " --summary " << ShellQuote(layout.summaries.string() + "/instance-") << "\"$SLURM_ARRAY_TASK_ID\""
         << ShellQuote(".json") << "\n";
  return script.str();
}

// sbatch reads "%" in a file name as the start of a pattern; "%%" is one.
std::string SbatchLiteral(const std::string& path) {
  std::string out;
  for (const char c : path) {
    out += c;
    if (c == '%') {
      out += '%';
    }
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  const auto last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

int RunOnSlurm(const FleetOptions& options) {
  const auto shared = std::filesystem::absolute(options.shared.value_or(options.out));
  const Layout layout = MakeLayout(options, shared);
  std::filesystem::create_directories(options.out);
  const auto script = std::filesystem::absolute(options.out) / "bremfleet.sbatch";
  base::WriteFileAtomically(script, BatchScript(options, layout), base::Permissions::Shareable);

  // Every option goes to sbatch as its own argument: no shell reads them.
  std::vector<std::string> submit{"sbatch",
                                  "--parsable",
                                  "--job-name=bremfleet",
                                  "--array=0-" + std::to_string(options.count - 1),
                                  "--output=" + SbatchLiteral(layout.logs.string()) + "/instance-%a.log",
                                  "--chdir=" + shared.string()};
  if (options.partition) {
    submit.push_back("--partition=" + *options.partition);
  }
  if (options.time) {
    submit.push_back("--time=" + *options.time);
  }
  submit.push_back(script.string());
  const Finished submitted = RunToEnd(submit);
  // --parsable prints "JOBID" or "JOBID;CLUSTER".
  const std::string job = Trimmed(submitted.output.substr(0, submitted.output.find(';')));
  if (submitted.status != 0 || job.empty() || job.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("sbatch failed (exit status " + std::to_string(submitted.status) + "): " +
                             Trimmed(submitted.output));
  }
  std::cerr << "bremfleet: submitted job " << job << " (" << options.count << " tasks), script " << script.string()
            << "\n";

  RouteQuitSignals();
  int forwarded = 0;
  for (;;) {
    const int requests = QuitRequests();
    for (; forwarded < requests; ++forwarded) {
      if (forwarded == 0) {
        // No new client starts, then the running ones are asked to quit.
        RunToEnd({"scancel", "--state=PENDING", job});
        RunToEnd({"scancel", "--full", "--signal=TERM", job});
      } else {
        RunToEnd({"scancel", job});  // a second request ends the job
      }
    }
    const Finished queue = RunToEnd({"squeue", "--noheader", "--jobs=" + job, "--format=%T"});
    if (queue.status != 0) {
      // squeue refuses a job id it no longer knows: the job is over.
      break;
    }
    std::istringstream states(queue.output);
    std::int64_t running = 0, pending = 0;
    for (std::string state; std::getline(states, state);) {
      state = Trimmed(state);
      running += state == "RUNNING" || state == "COMPLETING";
      pending += state == "PENDING";
    }
    if (running == 0 && pending == 0) {
      break;
    }
    std::fprintf(stderr, "job %s: running %lld, pending %lld\n", job.c_str(), static_cast<long long>(running),
                 static_cast<long long>(pending));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return WriteReport(options.out, MergeReport(layout.summaries, options.count, options.fleet_id, {}));
}

}  // namespace bremfleet
