#pragma once

#include <string>

namespace brem_test {

struct Outcome {
  int status = -1;     // the exit status; -1 when the program did not exit
  std::string output;  // standard output and error, interleaved
};

// Runs a program of this build, "bremhost ..." or "brempack ...", through the
// shell. Tests run in the build folder; the programs are in app/.
Outcome RunProgram(const std::string& arguments);
// Runs COMMAND through the shell as it stands.
Outcome RunCommand(const std::string& command);

}  // namespace brem_test
