// Runs the real bremhost and brempack programs of this build.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/base/files.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder for its project, its packs and its logs.
class BremhostTest : public testing::Test {
 protected:
  void Write(const fs::path& relative, const std::string& text) const { temp_.Write(relative, text); }

  const test_support::TempFolder temp_;
  // Initialised from temp_, so it has to stay declared after it.
  const fs::path& folder_ = temp_.Path();
};

// A run cut off by the frame limit also ends with 0, so the status alone does not show that the
// demo quit. The lines from "asking to quit" on do. The limit of 2000 frames of 0.016 s allows it
// 32 s.
TEST_F(BremhostTest, RunsTheDemoUntilItQuits) {
  const Outcome outcome = RunProgram("bremhost --step 0.016 --frames 2000");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  for (const char* line :
       {"ClientLoad step 3 of 3", "ClientInit:", "event 1 arrived: type 7", "scaled timer", "unscaled timer",
        "welcome form opens (hello)", "welcome form faded in", "sound 2 plays in UISound",
        "welcome form closed (shutdown: false)", "crate -1 shows (visible yet: false)",
        "crate -1 is visible: true", "sparks shown on crate -1", "hiding the crate", "crate hidden",
        "asking to quit", "leaving the main loop (shutdown: true)", "main loop destroyed",
        "application quits"}) {
    // Looks for each line anywhere in the output; the order of the lines is not checked.
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
  }
}

TEST_F(BremhostTest, WritesTheUISnapshotAfterTheLastFrameAndFailsWhenItCannot) {
  Write("Product/Lua/game_lua/brem_lua/main.lua", "function ClientInit() end\n");
  Write("project.json", "{}");
  const fs::path picture = folder_ / "ui.svg";
  // A file created with the usual mode 0666 under this mask gets 0640, the mode expected below.
  // One made private to its owner, with 0600, would fail the check. The old mask is put back
  // before any check can end the test.
  const mode_t previous_umask = ::umask(027);  // the program inherits it
  const Outcome outcome =
      RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 5 --snapshot " + picture.string());
  ::umask(previous_umask);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  const std::string svg = base::ReadFileText(picture);
  // Checking both the first and the last tag catches a picture that was cut short.
  EXPECT_TRUE(svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\"")) << svg;
  EXPECT_TRUE(svg.ends_with("</svg>\n")) << svg;
  // A picture for people, not a private file.
  EXPECT_EQ(static_cast<unsigned>(fs::status(picture).permissions()), 0640u);

  // A regular file stands where the path needs a folder, so the write fails for any user, root
  // included, which a read-only folder would not ensure.
  const fs::path nowhere = folder_ / "project.json" / "ui.svg";  // under a file
  const Outcome refused =
      RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 5 --snapshot " + nowhere.string());
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find("cannot write the snapshot"), std::string::npos) << refused.output;
}

// Goes from scripts to a sealed bundle, from the bundle to resource packs, and from the packs to a
// run. The first run has packs that lack the bundle, the second has the right ones, and nothing
// else in the project changes between them.
TEST_F(BremhostTest, RunsAPackageModeProjectFromASealedBundleInTheShippedPacks) {
  // The word printed comes from the helper, so the line appears only if require finds a second
  // script inside the bundle.
  Write("scripts/game_lua/brem_lua/main.lua",
        "local m = require('game_lua/brem_lua/helper')\n"
        "function ClientInit() print('package says ' .. m.word) Brem.Game.Quit() end\n");
  Write("scripts/game_lua/brem_lua/helper.lua", "return { word = 'hello' }\n");
  Write("texts/Text/readme.txt", "not a script");
  Write("game/project.json", R"({"base": {"editorResourceMode": false}})");
  // The bundle takes the path and name of the main script within the assets, although it holds
  // both scripts.
  fs::create_directories(folder_ / "assets/Lua/game_lua/brem_lua");
  const Outcome pack = RunProgram("brempack bundle " + (folder_ / "scripts").string() + " -o " +
                                  (folder_ / "assets/Lua/game_lua/brem_lua/main.lua").string() + " --seal");
  ASSERT_EQ(pack.status, 0) << pack.output;
  // Both calls write to the same StreamingAssets folder with the same version, so the second set
  // of packs takes the place of the first.
  const auto resources = [this](const std::string& assets) {
    return "brempack resources " + (folder_ / assets).string() + " -o " +
           (folder_ / "game/StreamingAssets").string() + " --version 1";
  };
  // Packs without the bundle: the user is offered a retry.
  ASSERT_EQ(RunProgram(resources("texts")).status, 0);
  // No --answer is given, so the dialog about the failed load cannot be answered and the run ends
  // with 1.
  const Outcome missing = RunProgram("bremhost " + (folder_ / "game").string() + " --step 0.02 --frames 100");
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_NE(missing.output.find("Lua Asset load failed:"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("cannot go on without an answer"), std::string::npos) << missing.output;

  const Outcome packed = RunProgram(resources("assets"));
  ASSERT_EQ(packed.status, 0) << packed.output;
  const Outcome outcome = RunProgram("bremhost " + (folder_ / "game").string() + " --step 0.02 --frames 100");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  for (const char* line : {"Package resource mode detected.", "Init resources complete.", "package says hello"}) {
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
  }
}

// The main script is valid and the same for every row, so a failure can come only from the
// entrance. Apart from the unknown name, the rows name real procedures that cannot come first
// because they depend on an earlier one.
TEST_F(BremhostTest, AnEntranceThatNamesNoProcedureStopsTheStart) {
  Write("Product/Lua/game_lua/brem_lua/main.lua", "function ClientInit() end\n");
  const struct {
    const char* entrance;
    const char* error;
  } cases[] = {
      {"ProcedureNowhere", "procedure.entrance names no registered procedure: \"ProcedureNowhere\""},
      // Procedures that take what an earlier one hands on.
      {"ProcedureUpdateVersion", "ProcedureUpdateVersion needs the value \"VersionListLength\""},
      {"ProcedureUpdateResources", "ProcedureUpdateResources needs the values of ProcedureCheckResources"},
      // Nothing before it runs the main script.
      {"ProcedureLua", "ProcedureLua needs the main script that ProcedurePreload runs"},
  };
  // Each round overwrites project.json, so the rows do not affect each other.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.entrance);
    Write("project.json", std::string(R"({"procedure": {"entrance": ")") + row.entrance + "\"}}");
    const Outcome outcome = RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 5");
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(row.error), std::string::npos) << outcome.output;
  }
}

// The faulty index is on the third line of the script, after the function line and the local,
// hence ":3:". The chunk is named by its path without the extension.
TEST_F(BremhostTest, AScriptErrorIsReportedWithChunkLineAndTracebackAndFails) {
  Write("Product/Lua/game_lua/brem_lua/main.lua",
        "function ClientLoad()\n  local t = nil\n  return t.field\nend\n");
  Write("project.json", "{}");
  const Outcome outcome = RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 100");
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("game_lua/brem_lua/main:3:"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("stack traceback"), std::string::npos) << outcome.output;
}

// The update function would print "never" on the first frame of the main loop. Its absence shows
// that the loop did not begin after the error.
TEST_F(BremhostTest, AClientEnterThatRaisesFailsLikeAStartUp) {
  Write("Product/Lua/game_lua/brem_lua/main.lua",
        "function ClientEnter() error('no server') end\nfunction ClientUpdate() print('never') end\n");
  Write("project.json", "{}");
  const Outcome outcome = RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 100");
  EXPECT_EQ(outcome.status, 1) << outcome.output;
  EXPECT_NE(outcome.output.find("no server"), std::string::npos) << outcome.output;
  EXPECT_NE(outcome.output.find("failed to enter the main loop"), std::string::npos) << outcome.output;
  EXPECT_EQ(outcome.output.find("never"), std::string::npos) << outcome.output;
}

// The script it calls is not written anywhere in the project. The call must not raise, or
// ClientInit would never be defined.
TEST_F(BremhostTest, AMainScriptThatRunsAMissingOptionalScriptStillStarts) {
  Write("Product/Lua/game_lua/brem_lua/main.lua",
        "Brem.LuaLoader.CallScript('game_lua/optional/extra')\n"
        "function ClientInit() print('started') Brem.Game.Quit() end\n");
  Write("project.json", "{}");
  const Outcome outcome = RunProgram("bremhost " + folder_.string() + " --step 0.02 --frames 100");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("started"), std::string::npos) << outcome.output;
}

// Reaching the limit counts as success. The path given here is that of the project file itself,
// where other tests give its folder.
TEST_F(BremhostTest, AProjectThatNeverQuitsStopsAtTheFrameLimit) {
  Write("Product/Lua/game_lua/brem_lua/main.lua", "function ClientUpdate() end\n");
  Write("project.json", "{}");
  const Outcome outcome =
      RunProgram("bremhost " + (folder_ / "project.json").string() + " --step 0.02 --frames 30");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
}

// Starts bremhost on PROJECT by the real clock, logging to LOG.
pid_t StartHost(const fs::path& project, const fs::path& log) {
  // Forks by hand because the callers need the process id to send signals while the host runs. The
  // program's path is relative, so the tests have to run from the folder that holds app. The 60 s
  // limit is there to end the host if a signal has no effect.
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string project_path = project.string();
    const std::string log_path = log.string();
    ::execl("app/bremhost", "bremhost", project_path.c_str(), "--fps", "200", "--seconds", "60", "--log-file",
            log_path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Only the parent gets here, since the child either becomes bremhost or exits with 127. A failed
  // fork returns -1, which callers must check before kill, because kill with -1 signals every
  // process it may reach.
  return child;
}

// A log that does not exist yet reads as empty, so a test may look before the host has created it.
std::string ReadLog(const fs::path& log) {
  const auto bytes = base::ReadFileIfPresent(log);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Waits (up to 20 s) until the log holds TEXT.
bool WaitForLog(const fs::path& log, const std::string& text) {
  // 800 tries, 25 ms apart, make the 20 s. Every try reads the whole log from its start, so TEXT
  // must be something that was not logged before the event awaited.
  for (int i = 0; i < 800; ++i) {
    if (ReadLog(log).find(text) != std::string::npos) {
      return true;
    }
    ::usleep(25000);
  }
  // Reports the timeout to the caller instead of failing here, so that the caller can still stop
  // its child.
  return false;
}

// Prints "running" on the first update only, which tells a test that the main loop has been
// reached. The other functions each leave a line for the event they stand for.
constexpr const char* kSignalMain =
    "function ClientUpdate() if not said then said = true print('running') end end\n"
    "function ClientLeave(owner, shutdown) print('leave ' .. tostring(shutdown)) end\n"
    "function OnApplicationPause(paused) print('pause ' .. tostring(paused)) end\n"
    "function OnApplicationQuit() print('quit seen') end\n";

TEST_F(BremhostTest, ATerminationSignalIsAQuitRequest) {
  Write("Product/Lua/game_lua/brem_lua/main.lua", kSignalMain);
  Write("project.json", "{}");
  const fs::path log = folder_ / "out.log";
  const pid_t child = StartHost(folder_, log);
  ASSERT_GE(child, 0);
  // An expectation and not an assertion: if the line never comes, the test still goes on to signal
  // the child and wait for it, and leaves no process behind.
  EXPECT_TRUE(WaitForLog(log, "running"));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a normal exit from a death by the signal itself, which is what SIGTERM does by default
  // and which would skip the shutdown functions.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = ReadLog(log);
  EXPECT_NE(text.find("leave true"), std::string::npos) << text;
  EXPECT_NE(text.find("quit seen"), std::string::npos) << text;
}

// The update never returns, so a quit request looked at only between frames would never be seen.
// The running script itself has to be broken off, and the scripts must still be able to run
// afterwards for the shutdown.
TEST_F(BremhostTest, ASignalStopsAScriptStuckInALoopAndTheShutdownsScriptsStillRun) {
  Write("Product/Lua/game_lua/brem_lua/main.lua",
        "function ClientUpdate() print('running') while true do end end\n"
        "function ClientLeave(owner, shutdown) print('leave ' .. tostring(shutdown)) end\n"
        "function OnApplicationQuit() print('quit seen') end\n");
  Write("project.json", "{}");
  const fs::path log = folder_ / "out.log";
  const pid_t child = StartHost(folder_, log);
  ASSERT_GE(child, 0);
  EXPECT_TRUE(WaitForLog(log, "running"));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A script error in the boot ends with 1, but a loop broken off by the signal still counts as a
  // clean quit.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = ReadLog(log);
  // The broken-off script is reported like an error, with a traceback that can show where it was
  // stuck.
  EXPECT_NE(text.find("interrupted"), std::string::npos) << text;
  EXPECT_NE(text.find("stack traceback"), std::string::npos) << text;
  EXPECT_NE(text.find("leave true"), std::string::npos) << text;
  EXPECT_NE(text.find("quit seen"), std::string::npos) << text;
}

// The first signal starts the shutdown, which then hangs in ClientLeave; the second must end the
// process without waiting for it.
TEST_F(BremhostTest, ASecondSignalEndsTheProcessAtOnce) {
  Write("Product/Lua/game_lua/brem_lua/main.lua",
        "function ClientUpdate() if not said then said = true print('running') end end\n"
        "function ClientLeave() print('leaving forever') while true do end end\n");
  Write("project.json", "{}");
  const fs::path log = folder_ / "out.log";
  const pid_t child = StartHost(folder_, log);
  ASSERT_GE(child, 0);
  EXPECT_TRUE(WaitForLog(log, "running"));
  ::kill(child, SIGTERM);
  // Makes sure the second signal arrives while ClientLeave is looping. Sent straight after the
  // first, it could also merge with it, as a signal of the same kind that is still pending is not
  // queued twice.
  EXPECT_TRUE(WaitForLog(log, "leaving forever"));
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The process exits by itself with the number a shell reports for a death by SIGTERM: 128 + 15 =
  // 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
}

// Uses SIGTSTP, which a program can catch, unlike SIGSTOP, so the scripts can be told of the pause
// before the process stops.
TEST_F(BremhostTest, TheSuspendKeyPausesAndContinuingResumes) {
  Write("Product/Lua/game_lua/brem_lua/main.lua", kSignalMain);
  Write("project.json", "{}");
  const fs::path log = folder_ / "out.log";
  const pid_t child = StartHost(folder_, log);
  ASSERT_GE(child, 0);
  EXPECT_TRUE(WaitForLog(log, "running"));
  ::kill(child, SIGTSTP);
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops; without it the call would wait for an
  // exit.
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  // Read once and without waiting: a stopped process writes nothing more, so the line must have
  // been logged before the stop.
  EXPECT_NE(ReadLog(log).find("pause true"), std::string::npos);
  ::kill(child, SIGCONT);
  EXPECT_TRUE(WaitForLog(log, "pause false"));
  ::kill(child, SIGTERM);
  // The child was only stopped at the first wait, so it still has to be waited for here, now for
  // its exit.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(BremhostTest, BrempackSealsAndOpensWithAKeyFileWithoutShowingIt) {
  const std::string key = "0123456789abcdef";
  Write("keys.json", "{\"globalKey\": \"" + key + "\"}");
  Write("a.lua", "print('sealed')\n");
  const std::string keys = " --key-file " + (folder_ / "keys.json").string();
  const std::string a = (folder_ / "a.lua").string();
  // Output and input are the same file, which is refused as a bad command line. The file must
  // survive this, since the next command seals it.
  const Outcome refused = RunProgram("brempack seal " + a + " -o " + a + keys);
  EXPECT_EQ(refused.status, 2) << refused.output;
  const Outcome sealed = RunProgram("brempack seal " + a + " -o " + a + ".dat" + keys);
  ASSERT_EQ(sealed.status, 0) << sealed.output;
  const Outcome opened = RunProgram("brempack open " + a + ".dat -o " + a + ".out" + keys);
  ASSERT_EQ(opened.status, 0) << opened.output;
  EXPECT_EQ(base::ReadFileText(a + ".out"), "print('sealed')\n");
  // Covers what both commands printed, whether to standard output or as messages that RunProgram
  // collects.
  EXPECT_EQ((sealed.output + opened.output).find(key), std::string::npos);
  // Another key cannot open it.
  const Outcome wrong = RunProgram("brempack open " + a + ".dat -o " + a + ".bad");
  // No key file is given, so the command runs without the key that sealed the file. It is a
  // failure of the work, 1, and not of the command line, 2.
  EXPECT_EQ(wrong.status, 1) << wrong.output;
}

// Tells the two kinds of refusal apart: 2 for a command line that cannot be read, 1 for a project
// that cannot be opened or parsed.
TEST_F(BremhostTest, BadCommandLinesAndProjectsAreRefused) {
  EXPECT_EQ(RunProgram("bremhost --frames zero").status, 2);
  const Outcome missing = RunProgram("bremhost " + (folder_ / "nothing").string() + " --frames 1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("cannot open project file"), std::string::npos) << missing.output;

  // A malformed project file is reported by its place, never its text.
  Write("project.json", "{\"crypt\": {\"globalKey\": \"hxangez#5733~m&l\n\"}}");
  const Outcome malformed = RunProgram("bremhost " + folder_.string() + " --frames 1");
  EXPECT_EQ(malformed.status, 1);
  EXPECT_NE(malformed.output.find("not valid JSON at line 1, column 42"), std::string::npos)
      << malformed.output;
  // Searches for the beginning of the value only, so that even a shortened quotation of it in the
  // message is noticed.
  EXPECT_EQ(malformed.output.find("hxangez"), std::string::npos) << malformed.output;
}

}  // namespace
}  // namespace brem_test
