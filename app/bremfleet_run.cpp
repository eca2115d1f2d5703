// bremfleet run: N clients on this machine, at most P at a time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <thread>

#include "app/bremfleet_commands.hpp"
#include "app/bremfleet_process.hpp"
#include "app/bremfleet_report.hpp"
#include "platform/base/files.hpp"

namespace bremfleet {

namespace {

using Clock = std::chrono::steady_clock;

struct Progress {
  std::int64_t running = 0, finished = 0, failed = 0;
};

// The rate is of every message since the fleet started: finished clients'
// from their summaries, running ones' from their progress files.
//
// The messages a finished client sent and received, from its summary; 0
// when it has none that can be read (the report tells why).
double MessagesOf(const std::filesystem::path& summaries, std::int64_t instance) {
  const auto line = InstanceReport(summaries, instance, InstanceEnd{});
  if (!line.contains("messagesSent")) {
    return 0;
  }
  return line["messagesSent"].get<double>() + line["messagesReceived"].get<double>();
}

// The messages a running client sent and received so far, from the progress
// file it rewrites every second; 0 while it has none that can be read.
double MessagesSoFar(const std::filesystem::path& summaries, std::int64_t instance) {
  try {
    const auto progress = nlohmann::json::parse(base::ReadFileText(ProgressFile(summaries, instance)));
    double total = 0;
    for (const char* key : {"messagesSent", "messagesReceived"}) {
      const double count = progress.at(key).get<double>();
      if (!(count >= 0 && count <= 9007199254740992.0)) {
        return 0;
      }
      total += count;
    }
    return total;
  } catch (const std::exception&) {
    return 0;
  }
}

void ShowProgress(const Progress& progress, double rate, bool terminal) {
  char line[160];
  std::snprintf(line, sizeof line, "running %lld, finished %lld, failed %lld, %.1f messages/s",
                static_cast<long long>(progress.running), static_cast<long long>(progress.finished),
                static_cast<long long>(progress.failed), rate);
  if (terminal) {
    std::fprintf(stderr, "\r%s\x1b[K", line);
  } else {
    std::fprintf(stderr, "%s\n", line);
  }
  std::fflush(stderr);
}

}  // namespace

int RunLocally(const FleetOptions& options) {
  const Layout layout = MakeLayout(options, options.out);
  const std::int64_t parallel = options.parallel.value_or(options.count);
  RouteQuitSignals();
  std::map<pid_t, std::int64_t> running;
  std::map<std::int64_t, InstanceEnd> ends;
  Progress progress;
  std::int64_t next = 0;
  int forwarded = 0;
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const auto started = Clock::now();
  auto last_shown = Clock::now() - std::chrono::seconds(10);
  double messages = 0;
  while (next < options.count || !running.empty()) {
    // Every quit request goes to every client: the first asks them to quit,
    // a second makes them end at once.
    const int requests = QuitRequests();
    for (; forwarded < requests; ++forwarded) {
      for (const auto& [pid, instance] : running) {
        ::kill(pid, SIGTERM);
      }
    }
    while (requests == 0 && next < options.count && static_cast<std::int64_t>(running.size()) < parallel) {
      const std::int64_t instance = next++;
      try {
        const pid_t pid = Spawn(ClientArguments(options, layout, instance, options.seconds), ClientEnvironment(options),
                                layout.logs / ("instance-" + std::to_string(instance) + ".log"));
        running[pid] = instance;
      } catch (const std::exception& error) {
        ends[instance].not_run = error.what();
        ++progress.failed;
      }
    }
    if (requests > 0) {
      for (; next < options.count; ++next) {
        ends[next].not_run = "not started: the fleet was asked to stop";
        ++progress.failed;
      }
    }
    int status = 0;
    const pid_t done = ::waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      const auto found = running.find(done);
      if (found != running.end()) {
        const int exit_status = ExitStatusOf(status);
        ends[found->second].exit_status = exit_status;
        messages += MessagesOf(layout.summaries, found->second);
        ++(exit_status == 0 ? progress.finished : progress.failed);
        running.erase(found);
      }
      continue;
    }
    progress.running = static_cast<std::int64_t>(running.size());
    const auto now = Clock::now();
    if (now - last_shown >= std::chrono::milliseconds(500)) {
      const std::chrono::duration<double> elapsed = now - started;
      double so_far = messages;
      for (const auto& [pid, instance] : running) {
        so_far += MessagesSoFar(layout.summaries, instance);
      }
      ShowProgress(progress, so_far / std::max(elapsed.count(), 1e-3), terminal);
      last_shown = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  progress.running = 0;
  const std::chrono::duration<double> elapsed = Clock::now() - started;
  ShowProgress(progress, messages / std::max(elapsed.count(), 1e-3), terminal);
  if (terminal) {
    std::fprintf(stderr, "\n");
  }
  return WriteReport(options.out, MergeReport(layout.summaries, options.count, options.fleet_id, ends));
}

}  // namespace bremfleet
