/*
 * Runs a shell command through a pipe and collects its output and exit status for tests that start
 * whole programs.
 */
#include "tests/shell/programs_support.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace brem_test {

Outcome RunProgram(const std::string& arguments) { return RunCommand("app/" + arguments); }

Outcome RunCommand(const std::string& shell_command) {
  const std::string command = shell_command + " 2>&1";
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return outcome;
  }
  std::array<char, 4096> buffer{};
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    outcome.output.append(buffer.data(), n);
  }
  // Reading comes first, so a program with much output cannot block on a full pipe while pclose
  // waits for it.
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace brem_test
