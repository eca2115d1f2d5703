#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace test_support {

// The id of a process that has ended (a child that exits at once, reaped).
inline pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The name WriteFileAtomically gives its temporary file for FILE_NAME in the
// process PID (UNIQUE stands for the six characters that make it unique).
inline std::string AtomicTemporaryName(const std::string& file_name, pid_t pid,
                                       const std::string& unique = "a1B2c3") {
  return "." + file_name + ".tmp." + std::to_string(pid) + "." + unique;
}

}  // namespace test_support
