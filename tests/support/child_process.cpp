/*
 * Runs helper programs for tests with posix_spawn. A ChildProcess keeps the write end of a pipe to
 * the child's standard input, and its constructor blocks until the child has printed a line or
 * closed its output. The certificate maker instead runs openssl to its end and judges it by its
 * exit status. Both build their argument array with the same helper.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace test_support {

namespace {

// The pointers lead into the strings of the given vector, so it must stay alive and unchanged
// until the spawn. The closing null is how the child finds the end of its arguments.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, const std::string& what) : what_(what) {
  std::vector<char*> argv = Argv(arguments);
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0) {
    throw std::runtime_error(what_ + ": no pipes");
  }
  if (::pipe(from_child) != 0) {
    ::close(to_child[0]);
    ::close(to_child[1]);
    throw std::runtime_error(what_ + ": no pipes");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // The child must not keep the write end of its own input, or it would never see end of file
  // there.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent gives up the child's two ends as well. If it kept the write end of the output pipe,
  // the read loop below could not end when the child exits silently.
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  if (spawned != 0) {
    // The destructor does not run when a constructor throws, so the remaining pipe ends are closed
    // by hand here.
    pid_ = -1;
    ::close(from_child[0]);
    ::close(input_);
    throw std::runtime_error(what_ + " did not start");
  }
  char c = 0;
  // Stops at the newline, which is not stored, or at end of file or an error.
  while (::read(from_child[0], &c, 1) == 1 && c != '\n') {
    first_line_ += c;
  }
  ::close(from_child[0]);
}

ChildProcess::~ChildProcess() {
  if (input_ >= 0) {
    ::close(input_);
  }
  // The check matters because kill with -1 would signal every process this one may signal. Waiting
  // afterwards reaps the child, so no zombie stays behind.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

void ChildProcess::WriteLine(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error(what_ + ": the line did not go through");
  }
}

std::filesystem::path SourceFolder() {
  if (const char* source = std::getenv("BREM_SOURCE_DIR")) {
    return source;
  }
  // Strips the program, "tests", the preset and "build": /src/build/debug/tests/prog gives /src.
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().parent_path().parent_path();
}

TestCertificateFiles MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                                         const std::string& san) {
  TestCertificateFiles made{folder / (name + ".pem"), folder / (name + ".key")};
  std::vector<std::string> arguments{"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                                     "/CN=localhost", "-addext", "subjectAltName=" + san, "-keyout",
                                     made.key.string(), "-out", made.cert.string()};
  std::vector<char*> argv = Argv(arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // The order counts: the wait needs a started process, and the exit code means something only
  // after a normal exit.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the openssl command could not make a test certificate");
  }
  return made;
}

}  // namespace test_support
