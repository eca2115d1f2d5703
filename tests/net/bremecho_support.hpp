#pragma once

#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace brem_test {

// A bremecho process of this build on 127.0.0.1 with an ephemeral port,
// started with ARGUMENTS and stopped when this goes. Standard input stays
// open for its commands.
class BremEcho {
 public:
  explicit BremEcho(std::vector<std::string> arguments = {});
  int Port() const noexcept { return port_; }
  // Sends one command line ("hold", "release").
  void Command(const std::string& line);

 private:
  test_support::ChildProcess process_;
  int port_ = 0;
};

}  // namespace brem_test
