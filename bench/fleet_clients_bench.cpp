// The cost of one idle client among many on this machine: 1, 50 and 200
// bremhost clients of examples/bots on the real clock at 30 frames a second,
// each with one TCP channel to bremecho and a message a second. Prints CPU
// per client-second (of each client's measured run) and peak resident memory per client, and their ratio to
// a single client's (goal: at most 1.2 at 200 clients).
//
// usage: fleet_clients_bench [SECONDS] (default 10 seconds of each run)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Starts one echo server, then runs client processes in batches of 1, 50 and 200 against it, and
// compares CPU and memory per client. The server's first output line supplies the port, which each
// client receives through its environment. Each batch is started in full, then reaped, and only
// then are its summary files read. CPU figures rest on the kernel's total for reaped children, so
// a batch's clients must all be waited for before the second reading. The server is reaped after
// the last batch, which keeps its own CPU out of the results.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Spawns argv[0], which must be a path since PATH is not searched, with the parent's environment
// followed by extra_env. Output goes to the pipe when stdout_pipe is 0 or more, and then the
// output path is unused. Throws if the spawn fails; otherwise the caller must reap the returned
// pid.
pid_t Start(std::vector<std::string> argv, const std::vector<std::string>& extra_env, const fs::path& output,
            int stdout_pipe = -1) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    env.emplace_back(*entry);
  }
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  // These arrays point into the strings of argv and env, so neither vector may change before
  // posix_spawn returns.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (stdout_pipe >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_pipe, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // File actions run in the order added: stderr must be duplicated after stdout is redirected, or
  // it would go to the parent's stdout.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return pid;
}

// User plus system time of children already waited for; a child still running adds nothing.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Cost {
  double cpu_per_client_second = 0;
  double memory_per_client = 0;
  int failed = 0;
};

// Runs one batch to its end and averages over it. A client that both exits badly and leaves no
// readable summary counts twice in failed.
Cost RunClients(int clients, double seconds, const std::string& port, const fs::path& folder) {
  const fs::path out = folder / std::to_string(clients);
  fs::create_directories(out);
  const double cpu_before = ChildrenCpuSeconds();
  // Each client's run is timed from its start to its end: a client's
  // start-up and shutdown take CPU beyond the seconds it is told to run.
  using Clock = std::chrono::steady_clock;
  std::map<pid_t, Clock::time_point> started;
  for (int k = 0; k < clients; ++k) {
    const std::string summary = (out / ("instance-" + std::to_string(k) + ".json")).string();
    const pid_t pid = Start({BREM_BREMHOST, BREM_BOTS, "--instance", std::to_string(k), "--persistent", out.string(),
                             "--fps", "30", "--seconds", std::to_string(seconds), "--summary", summary,
                             "--log-level", "warning"},
                            {"BREM_BOT_PORT=" + port, "BREM_BOT_INTERVAL=1", "BREM_BOT_MESSAGES=1000000000"},
                            out / ("instance-" + std::to_string(k) + ".out"));
    started[pid] = Clock::now();
  }
  Cost cost;
  double client_seconds = 0;
  while (!started.empty()) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    // An interrupted wait also returns -1, which matches no started pid, so the loop tries again;
    // any other error, such as no children left, ends it.
    if (pid < 0 && errno != EINTR) {
      break;
    }
    const auto found = started.find(pid);
    if (found == started.end()) {
      continue;  // bremecho does not end here
    }
    // Sums each client's own lifetime: two clients lasting 10.5 s and 11 s give 21.5
    // client-seconds.
    client_seconds += std::chrono::duration<double>(Clock::now() - found->second).count();
    started.erase(found);
    cost.failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const double cpu = ChildrenCpuSeconds() - cpu_before;
  double memory = 0;
  for (int k = 0; k < clients; ++k) {
    std::ifstream file(out / ("instance-" + std::to_string(k) + ".json"));
    std::stringstream text;
    text << file.rdbuf();
    // A missing file reads as empty text, which fails to parse and lands in the catch.
    try {
      memory += nlohmann::json::parse(text.str())["peakMemoryBytes"].get<double>();
    } catch (const std::exception&) {
      ++cost.failed;
    }
  }
  cost.cpu_per_client_second = cpu / client_seconds;
  cost.memory_per_client = memory / clients;
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: fleet_clients_bench [SECONDS]\n");
    return 2;
  }
  const fs::path folder = fs::temp_directory_path() / ("fleet-bench-" + std::to_string(getpid()));
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    return 1;
  }
  const pid_t echo = Start({BREM_BREMECHO, "--port", "0"}, {}, {}, pipe_ends[1]);
  // With the parent's write end closed, the read below ends if the server exits without printing a
  // line.
  close(pipe_ends[1]);
  std::string first;
  char c = 0;
  while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') {
    first += c;
  }
  // Takes what follows the last space: a line ending in " 7000" yields "7000".
  const std::string port = first.substr(first.rfind(' ') + 1);
  std::printf("fleet_clients_bench: %.0f s per run, 30 fps, one TCP channel each to bremecho, a message a second\n",
              seconds);
  std::printf("%8s %22s %22s %8s\n", "clients", "CPU ms/client-second", "peak RSS MiB/client", "failed");
  Cost single;
  int failures = 0;
  // The single client must come first, as the ratio at 200 divides by its cost.
  for (const int clients : {1, 50, 200}) {
    const Cost cost = RunClients(clients, seconds, port, folder);
    if (clients == 1) {
      single = cost;
    }
    failures += cost.failed;
    std::printf("%8d %22.3f %22.2f %8d\n", clients, cost.cpu_per_client_second * 1000,
                cost.memory_per_client / (1024.0 * 1024.0), cost.failed);
    if (clients == 200 && single.cpu_per_client_second > 0 && single.memory_per_client > 0) {
      std::printf("ratio at 200 vs 1 (goal <= 1.2x): CPU %.2fx, memory %.2fx\n",
                  cost.cpu_per_client_second / single.cpu_per_client_second,
                  cost.memory_per_client / single.memory_per_client);
    }
  }
  kill(echo, SIGTERM);
  waitpid(echo, nullptr, 0);
  close(pipe_ends[0]);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return failures == 0 ? 0 : 1;
}
