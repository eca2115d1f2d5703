#include "tests/net/bremecho_support.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

extern char** environ;

namespace brem_test {

BremEcho::BremEcho(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"app/bremecho", "--port", "0"});
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
    throw std::runtime_error("bremecho: no pipes");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  if (spawned != 0) {
    ::close(from_child[0]);
    throw std::runtime_error("bremecho did not start (tests run in the build folder)");
  }
  // The first line names the port: "bremecho listening on ADDRESS port N".
  std::string line;
  char c = 0;
  while (::read(from_child[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  ::close(from_child[0]);
  const auto at = line.rfind(' ');
  if (line.rfind("bremecho listening on", 0) != 0 || at == std::string::npos) {
    throw std::runtime_error("bremecho said: " + line);
  }
  port_ = std::stoi(line.substr(at + 1));
}

BremEcho::~BremEcho() {
  if (input_ >= 0) {
    ::close(input_);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

void BremEcho::Command(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("bremecho: the command did not go through");
  }
}

}  // namespace brem_test
