/*
 * Starts child processes for the fleet tests, sends their output to a file and reaps them. A
 * Started spawns in its constructor and keeps pid_ positive until a Wait has reaped the child,
 * which is how the destructor knows whether there is still something to kill. RunProgram joins
 * start, wait and reading the output in one call, while a test that has to signal a running
 * process holds a Started itself.
 */
#include "tests/fleet/fleet_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/base/files.hpp"

extern char** environ;

namespace fleet_test {

namespace {

// Inherited entries named in extra are left out before the new ones are added, so a PATH in extra
// replaces the inherited one instead of standing beside it.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (extra.find(text.substr(0, text.find('='))) == extra.end()) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : extra) {
    entries.push_back(name + "=" + value);
  }
  return entries;
}

// The result points into the strings of texts, so texts must outlive it unchanged. The closing
// null ends the list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string Program(const std::string& name) {
  return (std::filesystem::current_path() / "app" / name).string();
}

Started::Started(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                 const std::filesystem::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order: standard output must already be the file when it is duplicated onto
  // standard error.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = Environment(env);
  auto arg_pointers = Pointers(arguments);
  auto env_pointers = Pointers(environment);
  // A name without a slash, such as sinfo, is looked up in PATH.
  const int error = posix_spawnp(&pid_, argv.at(0).c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
}

Started::~Started() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

int Started::Wait(std::optional<double> deadline_seconds) {
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs, so the poll goes on until it returns the
  // child's own id.
  if (deadline_seconds && !WaitFor(*deadline_seconds, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
    ::kill(pid_, SIGKILL);
    Wait();
    return -1;
  }
  while (!deadline_seconds && ::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  pid_ = -1;
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, std::string& output,
               std::optional<double> deadline_seconds) {
  const auto file = std::filesystem::temp_directory_path() / ("fleet-test-" + std::to_string(::getpid()) + ".out");
  int status = 0;
  {
    Started started(argv, env, file);
    status = started.Wait(deadline_seconds);
  }
  output = base::ReadFileText(file);
  std::filesystem::remove(file);
  return status;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
  return nlohmann::json::parse(base::ReadFileText(file));
}

}  // namespace fleet_test
