#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace brem_test {

// A bremecho process of this build on 127.0.0.1 with an ephemeral port,
// started with ARGUMENTS and stopped when this goes. Standard input stays
// open for its commands.
class BremEcho {
 public:
  explicit BremEcho(std::vector<std::string> arguments = {});
  ~BremEcho();
  BremEcho(const BremEcho&) = delete;
  BremEcho& operator=(const BremEcho&) = delete;

  int Port() const noexcept { return port_; }
  // Sends one command line ("hold", "release").
  void Command(const std::string& line);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

}  // namespace brem_test
