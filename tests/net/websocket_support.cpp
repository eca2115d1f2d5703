/*
 * Starts a Python WebSocket peer as a child process, with TLS arguments only when a certificate
 * path is given, and takes its port from the first line it prints.
 */
#include "tests/net/websocket_support.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace brem_test {

namespace {

std::vector<std::string> CommandLine(const std::filesystem::path& cert, const std::filesystem::path& key) {
  std::vector<std::string> arguments{"/usr/bin/python3",
                                     (test_support::SourceFolder() / "tests/net/ws_peer.py").string()};
  if (!cert.empty()) {
    arguments.insert(arguments.end(), {"--cert", cert.string(), "--key", key.string()});
  }
  return arguments;
}

int PortOf(const std::string& line) {
  if (line.rfind("listening ", 0) != 0) {
    throw std::runtime_error("ws peer said: " + line);
  }
  // The prefix is ten characters with its space, so "listening 40123" gives 40123.
  return std::stoi(line.substr(10));
}

}  // namespace

// The port is read from process_, so process_ must stay declared before port_.
PythonWsPeer::PythonWsPeer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : process_(CommandLine(cert, key), "ws peer"), port_(PortOf(process_.FirstLine())) {}

}  // namespace brem_test
