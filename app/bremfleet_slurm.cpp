// bremfleet slurm: one client per task of a Slurm job array. Slurm schedules,
// places and retries; this writes the batch script, submits it, follows the
// job until it leaves the queue and the controller or the accounting
// confirms its end, and merges the summaries.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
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


// Tasks of the job in the queue.
struct Tasks {
  std::int64_t running = 0, pending = 0;
  bool Live() const noexcept { return running + pending > 0; }
};

constexpr int kSqueueTries = 4;
// Rounds the queue may look empty while scontrol or sacct still lists live
// tasks (a record not yet updated) before following stops.
constexpr int kUnconfirmedRounds = 60;

// What squeue lists of the job; none when it fails.
std::optional<Tasks> QueuedTasks(const std::string& job) {
  const Finished queue = RunToEnd({"squeue", "--noheader", "--jobs=" + job, "--format=%T"});
  if (queue.status != 0) {
    return std::nullopt;
  }
  Tasks tasks;
  std::istringstream states(queue.output);
  for (std::string state; std::getline(states, state);) {
    state = Trimmed(state);
    tasks.running += state == "RUNNING" || state == "COMPLETING";
    tasks.pending += state == "PENDING";
  }
  return tasks;
}

// A task in one of these states has not ended.
bool LiveState(const std::string& state) {
  for (const char* live : {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED", "REQUEUED",
                           "REQUEUE_HOLD", "REQUEUE_FED", "RESIZING", "SIGNALING", "STAGE_OUT", "STOPPED"}) {
    if (state == live) {
      return true;
    }
  }
  return false;
}

// Whether STATES (one a line, or "JobState=" fields) name no live task;
// none when there is no state in them.
std::optional<bool> NoneLive(const std::string& states, const std::string& field) {
  bool any = false;
  std::istringstream words(states);
  for (std::string word; words >> word;) {
    if (!field.empty()) {
      if (!word.starts_with(field)) {
        continue;
      }
      word = word.substr(field.size());
    }
    any = true;
    if (LiveState(word)) {
      return false;
    }
  }
  return any ? std::optional<bool>(true) : std::nullopt;
}

// Whether every task of the job has ended, from the controller (scontrol,
// while it still holds the job) or else the accounting (sacct, where it is
// kept); none when neither can tell.
std::optional<bool> JobOver(const std::string& job) {
  const Finished control = RunToEnd({"scontrol", "--oneliner", "show", "job", job});
  if (control.status == 0) {
    if (const auto over = NoneLive(control.output, "JobState=")) {
      return over;
    }
  }
  const Finished accounting = RunToEnd({"sacct", "--noheader", "--allocations", "--parsable2", "--jobs=" + job,
                                        "--format=State"});
  if (accounting.status == 0) {
    // "CANCELLED by 0": the first word is the state.
    std::istringstream lines(accounting.output);
    std::string states;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string first;
      if (words >> first) {
        states += first + "\n";
      }
    }
    return NoneLive(states, "");
  }
  return std::nullopt;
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
  int squeue_failures = 0;
  int unconfirmed = 0;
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
    const auto queued = QueuedTasks(job);
    if (!queued && ++squeue_failures < kSqueueTries) {
      // A controller busy or restarting fails a query now and then.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (queued && queued->Live()) {
      squeue_failures = 0;
      unconfirmed = 0;
      std::fprintf(stderr, "job %s: running %lld, pending %lld\n", job.c_str(),
                   static_cast<long long>(queued->running), static_cast<long long>(queued->pending));
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    // squeue lists none of the job's tasks or cannot be asked: the job is
    // over only once the controller or the accounting says so too.
    const auto over = JobOver(job);
    if (over == false && ++unconfirmed < kUnconfirmedRounds) {
      squeue_failures = 0;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (over != true) {
      std::cerr << "bremfleet: cannot confirm that job " << job << " is over"
                << (queued ? "" : " (squeue failed " + std::to_string(kSqueueTries) + " times)")
                << "; merging the summaries there are\n";
    }
    break;
  }
  return WriteReport(options.out, MergeReport(layout.summaries, options.count, options.fleet_id, {}));
}

}  // namespace bremfleet
