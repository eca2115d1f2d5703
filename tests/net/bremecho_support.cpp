/*
 * Launches app/bremecho on port 0, so the system picks a free port, and reads that port from the
 * process's first output line.
 */
#include "tests/net/bremecho_support.hpp"

#include <stdexcept>

namespace brem_test {

namespace {

std::vector<std::string> CommandLine(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"app/bremecho", "--port", "0"});
  return arguments;
}

// The first line names the port: "bremecho listening on ADDRESS port N".
int PortOf(const std::string& line) {
  const auto at = line.rfind(' ');
  // rfind with position 0 matches only at the start of the line.
  if (line.rfind("bremecho listening on", 0) != 0 || at == std::string::npos) {
    throw std::runtime_error("bremecho said: " + line + " (tests run in the build folder)");
  }
  return std::stoi(line.substr(at + 1));
}

}  // namespace

// process_ is declared before port_, so the child is running before its first line is read.
BremEcho::BremEcho(std::vector<std::string> arguments)
    : process_(CommandLine(std::move(arguments)), "bremecho"), port_(PortOf(process_.FirstLine())) {}

void BremEcho::Command(const std::string& line) { process_.WriteLine(line); }

}  // namespace brem_test
