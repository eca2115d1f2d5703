// The scripts of examples/modes run the demo in package and updatable mode
// with this build's programs (the updatable one starts and stops its own
// servers on 127.0.0.1).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shell/programs_support.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;

// Runs the example scripts as a user would, first the package build and then the updatable one.
// Each mode gets its own folder below the temporary one, so neither finds the other's output.
TEST(ExamplesTest, TheDemoRunsInPackageAndInUpdatableMode) {
  const test_support::TempFolder out;
  const fs::path modes = test_support::SourceFolder() / "examples/modes";
  // The assignments stand before the command, so they hold for that command alone and leave the
  // test's own environment unchanged. APP_DIR is taken from the current folder, so the test has to
  // start where app lies.
  const std::string environment =
      "OUT=" + (out / "package").string() + " APP_DIR=" + (fs::current_path() / "app").string() + " ";
  const Outcome packed = RunCommand(environment + (modes / "package_mode").string());
  ASSERT_EQ(packed.status, 0) << packed.output;
  const Outcome package = RunProgram("bremhost " + (out / "package").string() + " --step 0.02 --frames 20000");
  EXPECT_EQ(package.status, 0) << package.output;
  for (const char* line : {"Package resource mode detected.", "[demo] entered the main loop", "application quits"}) {
    EXPECT_NE(package.output.find(line), std::string::npos) << line << "\n" << package.output;
  }

  const std::string updatable_environment =
      "OUT=" + (out / "updatable").string() + " APP_DIR=" + (fs::current_path() / "app").string() + " ";
  // The same script runs twice on the same folder, and the order matters. The first run finds two
  // resources to update; the second must find none, because the first has left them in place.
  for (const char* expected : {"'2' resources need to update", "'0' resources need to update"}) {
    const Outcome updatable =
        RunCommand(updatable_environment + (modes / "updatable_mode").string() + " --step 0.02 --frames 20000");
    EXPECT_EQ(updatable.status, 0) << updatable.output;
    for (const std::string& line : {std::string("Updatable resource mode detected."), std::string(expected),
                                   std::string("[demo] entered the main loop"), std::string("application quits")}) {
      EXPECT_NE(updatable.output.find(line), std::string::npos) << line << "\n" << updatable.output;
    }
  }
}

}  // namespace
}  // namespace brem_test
