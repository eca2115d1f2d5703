// bremhost's terminal view of the boot forms and its --answer option.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/files.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

// Opens a dialog whose buttons print what they were and run NEXT.
constexpr const char* kAsk = R"(
function ask(title, mode, next)
  local p = Brem.DialogParams()
  p.Mode = mode
  p.Title = title
  p.Message = "about " .. title
  p.ConfirmText = "Yes"
  p.CancelText = "No"
  p.UserData = title
  p.OnClickConfirm = function(data) print("confirmed " .. data) if next then next() end end
  p.OnClickCancel = function(data) print("cancelled " .. data) if next then next() end end
  Brem.Game.GameData:OpenDialog(p)
end
)";

// Moves on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Each test writes its own main script into a fresh project and reads what the real program
// prints.
class BremhostFormsTest : public testing::Test {
 protected:
  // Puts kAsk in front of MAIN, so a script may call ask() even while it is being loaded. Standard
  // input is /dev/null unless INPUT names a terminal, which leaves --answer as the one source of
  // answers. The limit of 80 frames ends runs whose dialogs stay open.
  Outcome Run(const std::string& main, const std::string& options, const std::string& input = "/dev/null") {
    temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", std::string(kAsk) + main);
    temp_.Write("project.json", "{}");
    return RunProgram("bremhost " + temp_.Path().string() + " --step 0.02 --frames 80 " + options + " < " +
                      input);
  }

  // A run whose standard input is a terminal that has been sent TYPED and then
  // the end of input.
  Outcome RunOnTerminal(const std::string& main, const std::string& typed) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    EXPECT_EQ(::grantpt(terminal), 0);
    EXPECT_EQ(::unlockpt(terminal), 0);
    // The end-of-input key ends the input only at the start of a line. TYPED must therefore be
    // empty or finish with a newline; after "2" alone the key would just hand over the "2".
    const std::string input = std::string(typed) + "\x04";  // the terminal's end-of-input key
    EXPECT_EQ(::write(terminal, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The master side stays open until the program has finished, because closing it hangs up the
    // terminal the program reads from.
    Outcome outcome = Run(main, "", ::ptsname(terminal));
    ::close(terminal);
    return outcome;
  }

  // One folder serves the whole test, so a second Run overwrites the script of the first.
  const test_support::TempFolder temp_;
};

// The three answers meet three dialogs. "2" cancels First; "other" means button 3, which Second
// lacks, so it is used up with a message and "confirm" presses Yes; nothing is left for Third.
// Each dialog is opened by the action of the one before, so the chain also shows that the actions
// run.
TEST_F(BremhostFormsTest, MirrorsTheLoadingScreenAndAnswersDialogsUntilTheAnswersRunOut) {
  const Outcome outcome = Run(R"(
function ClientInit()
  local loading = Brem.Game.GameData:OpenLoadingUI()
  loading:SetVersion("v1.2")
  loading:SetProgress(0.5, "Loading things", false)
end
local frames = 0
function ClientUpdate()
  frames = frames + 1
  if frames == 10 then
    Brem.Game.GameData:CloseLoadingUI()
    ask("First", 2, function() ask("Second", 1, function() ask("Third", 1) end) end)
  end
end
)",
                              "--answer 2,other,confirm --snapshot " + (temp_.Path() / "ui.svg").string());
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  const std::string& out = outcome.output;
  for (const char* line :
       // The host's default dictionary gives the tips.
       {" %  Loading things  |  Tip: ", "  |  v1.2\n", "dialog: First\n  about First\n  [1] Yes [2] No\n",
        "answer: [2] No\n", "cancelled First", "dialog: Second\n  about Second\n  [1] Yes\n",
        "bremhost: the dialog \"Second\" has no button 3; taking the next answer", "answer: [1] Yes\n",
        "confirmed Second", "dialog: Third\n",
        "bremhost: the dialog \"Third\" stays open: the --answer list has run out"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  // Third stays open for the rest of the run, yet the message must come once and not on every
  // frame.
  EXPECT_EQ(Occurrences(out, "stays open"), 1u) << out;
  EXPECT_LT(out.find("cancelled First"), out.find("dialog: Second")) << out;
  // The dialog left open is in the picture of the last frame.
  const std::string svg = base::ReadFileText(temp_.Path() / "ui.svg");
  // The bracket ties the match to the start of an element's text.
  EXPECT_NE(svg.find(">about Third"), std::string::npos) << svg;
}

// The dialog opens while the main script loads, and ClientLoad returns false until its action has
// run. Unanswered, the boot can never get as far as ClientInit.
TEST_F(BremhostFormsTest, ABootChainThatWaitsForAnAnswerFailsWithoutOne) {
  const std::string main = R"(
local answered = false
ask("Update", 1, function() answered = true end)
function ClientLoad() return answered end
function ClientInit() print("started") Brem.Game.Quit() end
)";
  const Outcome waiting = Run(main, "");
  EXPECT_EQ(waiting.status, 1) << waiting.output;
  EXPECT_NE(
      waiting.output.find(
          "bremhost: the boot chain cannot go on without an answer to the dialog \"Update\"; give one with "
          "--answer"),
      std::string::npos)
      << waiting.output;
  EXPECT_EQ(waiting.output.find("started"), std::string::npos) << waiting.output;

  // The same script goes through once the answer is given, so the failure above came from the
  // missing answer alone.
  const Outcome answered = Run(main, "--answer 1");
  EXPECT_EQ(answered.status, 0) << answered.output;
  EXPECT_NE(answered.output.find("confirmed Update"), std::string::npos) << answered.output;
  EXPECT_NE(answered.output.find("started"), std::string::npos) << answered.output;
}

// The action opens the very record whose dialog it is closing. A host that told dialogs apart by
// their record alone could take the second round for the first and leave it unanswered. The script
// stops reopening after three rounds, which matches the three answers.
TEST_F(BremhostFormsTest, ADialogReopenedWithTheSameRecordByItsActionIsAnsweredAgain) {
  const Outcome outcome = Run(R"(
local again = Brem.DialogParams()
again.Mode = 1
again.Title = "Again"
local rounds = 0
again.OnClickConfirm = function()
  rounds = rounds + 1
  print("round " .. rounds)
  if rounds < 3 then Brem.Game.GameData:OpenDialog(again) end
end
function ClientInit() Brem.Game.GameData:OpenDialog(again) end
)",
                              "--answer 1,1,1");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("round 3"), std::string::npos) << outcome.output;
  EXPECT_EQ(Occurrences(outcome.output, "dialog: Again\n"), 3u) << outcome.output;
}

// Lua reads \27 as the escape character and \7 as the bell; the raw string passes both on
// untouched. They must come out as visible text such as \x1b. A newline in the message is kept,
// but the line after it is indented.
TEST_F(BremhostFormsTest, TextsShownOnTheTerminalCannotDriveItOrForgeItsLines) {
  const Outcome outcome = Run(R"(
function ClientInit()
  local loading = Brem.Game.GameData:OpenLoadingUI()
  loading:SetVersion("v\27]0;title\7")
  local p = Brem.DialogParams()
  p.Mode = 1
  p.Title = "Clear\27[2J"
  p.Message = "first line\nanswer: [1] forged\r"
  p.ConfirmText = "OK\27[8m"
  Brem.Game.GameData:OpenDialog(p)
end
)",
                              "--answer 1");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  const std::string& out = outcome.output;
  for (const char* line :
       {"  v\\x1b]0;title\\x07\n", "dialog: Clear\\x1b[2J\n", "  first line\n  answer: [1] forged\\r\n",
        "  [1] OK\\x1b[8m\n", "answer: [1] OK\\x1b[8m\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  // Only the host's own answer lines begin at the left edge. The forged one follows two spaces, so
  // this search, which wants it right after a newline, must fail.
  EXPECT_EQ(out.find("\nanswer: [1] forged"), std::string::npos) << out;
}

TEST_F(BremhostFormsTest, TheKeyboardAnswersUntilItsInputEnds) {
  struct Case {
    const char* name;
    const char* main;
    int status;
    std::vector<std::string> lines;
  };
  // The same lack of an answer has two outcomes: once the scripts have started, an open dialog is
  // only reported and the run ends with 0, but in the boot chain it fails with 1.
  const std::vector<Case> cases = {
      {"after the scripts started",
       "function ClientInit() ask('First', 2, function() ask('Second', 1) end) end",
       0,
       {"answer with a button's number: ", "answer: [2] No\n", "cancelled First", "dialog: Second\n",
        "bremhost: the dialog \"Second\" stays open: the terminal's input has ended"}},
      {"in the boot chain",
       "local answered = false\nask('Update', 1, function() answered = true end)\n"
       "function ClientLoad() return answered end",
       1,
       {"bremhost: the boot chain cannot go on without an answer to the dialog \"Update\"; give one with "
        "--answer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case that succeeds gets one line, which cancels First and leaves Second to the end of
    // the input. The boot chain case gets the end of input at once.
    const Outcome outcome = RunOnTerminal(c.main, c.status == 0 ? "2\n" : "");
    EXPECT_EQ(outcome.status, c.status) << outcome.output;
    for (const std::string& line : c.lines) {
      EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
    }
  }
}

// Needs no project, since the option is refused with status 2, as a bad command line. The message
// must name the 4 and not the valid 1 before it.
TEST(BremhostAnswerOption, RefusesWhatIsNoButton) {
  const Outcome outcome = RunProgram("bremhost --answer 1,4");
  EXPECT_EQ(outcome.status, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("not \"4\""), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace brem_test
