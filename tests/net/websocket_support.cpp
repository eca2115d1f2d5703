#include "tests/net/websocket_support.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace brem_test {

PythonWsPeer::PythonWsPeer(const std::filesystem::path& cert, const std::filesystem::path& key) {
  const char* source = std::getenv("BREM_SOURCE_DIR");
  if (source == nullptr) {
    throw std::runtime_error("BREM_SOURCE_DIR is not set (run the tests through ctest)");
  }
  std::vector<std::string> arguments{"/usr/bin/python3", (std::filesystem::path(source) / "tests/net/ws_peer.py").string()};
  if (!cert.empty()) {
    arguments.insert(arguments.end(), {"--cert", cert.string(), "--key", key.string()});
  }
  std::vector<char*> argv;
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
    throw std::runtime_error("ws peer: no pipes");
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
    throw std::runtime_error("ws peer did not start");
  }
  std::string line;
  char c = 0;
  while (::read(from_child[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  ::close(from_child[0]);
  if (line.rfind("listening ", 0) != 0) {
    throw std::runtime_error("ws peer said: " + line);
  }
  port_ = std::stoi(line.substr(10));
}

PythonWsPeer::~PythonWsPeer() {
  if (input_ >= 0) {
    ::close(input_);
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

TestCertificate MakeTestCertificate(const std::filesystem::path& folder, const std::string& name,
                                    const std::string& san) {
  TestCertificate made{folder / (name + ".pem"), folder / (name + ".key")};
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                              " -subj /CN=brem-test -addext subjectAltName=" + san + " -keyout '" +
                              made.key.string() + "' -out '" + made.cert.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("openssl could not make a test certificate");
  }
  return made;
}

}  // namespace brem_test
