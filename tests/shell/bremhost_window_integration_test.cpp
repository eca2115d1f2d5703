// bremhost --window on a virtual display (Xvfb, started by each test on a
// free display number): pointer input through real X events reaches the UI
// and the scripts, focus and minimise reach the scripts, closing the window
// quits, --screenshot-after writes what was drawn; without a display
// --window fails at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/shell/programs_support.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

constexpr const char* kTitle = "Window test";
constexpr const char* kReady = "the UI is up";

// A 400 x 300 screen: a button centred at (100, 150) from the top-left
// corner, a slider over 200..360 x 135..165, and on a second canvas above
// them a red square centred at (340, 60). The scripts print what reaches
// them; the event system is the one the window adds.
constexpr const char* kMain = R"(
local function Box(name, parent, x, y, w, h)
  local object = Engine.GameObject(name)
  local rect = object:AddComponent(Engine.RectTransform)
  if parent then rect:SetParent(parent.transform, false) end
  rect.anchoredPosition = Engine.Vector2(x, y)
  rect.sizeDelta = Engine.Vector2(w, h)
  return object
end

local stick = nil
function ClientInit()
  -- The game is up: the boot chain's loading screen goes, as a game's scripts close it.
  Brem.Game.GameData:CloseLoadingUI()
  local canvas = Box("Canvas", nil, 0, 0, 0, 0)
  canvas:AddComponent(Engine.Canvas)
  canvas:AddComponent(Engine.GraphicRaycaster)
  local button = Box("Button", canvas, -100, 0, 80, 80)
  button:AddComponent(Engine.Image).color = Engine.Color(0, 0, 1, 1)
  button:AddComponent(Engine.Button).onClick:AddListener(function() print("the button's method ran") end)
  local track = Box("Stick", canvas, 80, 0, 160, 30)
  track:AddComponent(Engine.Image)
  stick = track:AddComponent(Engine.Slider)
  local top = Box("Top", nil, 0, 0, 0, 0)
  top:AddComponent(Engine.Canvas).sortingOrder = 5
  Box("Red", top, 140, 90, 40, 40):AddComponent(Engine.Image).color = Engine.Color(1, 0, 0, 1)
  print("the UI is up")
end

local seen = {}
local function Once(what)
  if not seen[what] then
    seen[what] = true
    print(what)
  end
end
function ClientUpdate()
  local events = Engine.EventSystem.current
  if events and events:IsPointerOverGameObject(-1) then Once("pointer -1 is over the UI") end
  if events and events:IsPointerOverGameObject(0) then Once("pointer 0 is over the UI") end
  if Engine.Input.GetMouseButton(1) then Once("the right button is down") end
  if stick and stick.value > 0 then Once(string.format("the stick was pressed at %.1f", stick.value)) end
  if stick and stick.value > 0.85 then Once(string.format("the stick was dragged to %.1f", stick.value)) end
end
function OnApplicationFocus(focused) print("focus: " .. tostring(focused)) end
function OnApplicationPause(paused) print("pause: " .. tostring(paused)) end
)";

// Sets an environment variable (none: unsets it) for the life of the
// object; the programs the test runs inherit it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Xvfb on a display number it picks itself, named by DISPLAY while it runs.
// Windows draw with SDL's software renderer there: pictures are exact, and
// no GL driver runs inside the sanitizers' builds.
class VirtualDisplay {
 public:
  VirtualDisplay()
      : server_({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                "Xvfb"),
        display_("DISPLAY", ":" + server_.FirstLine()),
        wayland_("WAYLAND_DISPLAY", std::nullopt),
        renderer_("SDL_RENDER_DRIVER", "software") {}

 private:
  test_support::ChildProcess server_;
  ScopedVariable display_;
  ScopedVariable wayland_;
  ScopedVariable renderer_;
};

bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) {
      return false;
    }
    at += part.size();
  }
  return true;
}

std::string Driver() {
  return (test_support::SourceFolder() / "tests/shell/x_display.py").string();
}

// What the driver reads at (x, y) of a PNG file.
std::string PixelOf(const std::string& png, int x, int y) {
  const std::string command =
      "/usr/bin/python3 " + Driver() + " pixel " + png + " " + std::to_string(x) + " " + std::to_string(y);
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
      output.append(buffer, n);
    }
    ::pclose(pipe);
  }
  return output;
}

void WriteProject(const test_support::TempFolder& folder) {
  folder.Write("Product/Lua/game_lua/brem_lua/main.lua", kMain);
  folder.Write(
      "project.json",
      std::string(R"({"name": ")") + kTitle +
          R"(", "application": {"screenWidth": 400, "screenHeight": 300, "persistentDataPath": "Persistent"}})");
}

class BremhostWindowTest : public testing::Test {
 protected:
  BremhostWindowTest() { WriteProject(temp_); }

  // Runs bremhost in a window; once its output shows READY, runs THEN (a
  // shell command, $pid is bremhost's). The outcome is bremhost's.
  Outcome RunUntil(const std::string& options, const std::string& ready, const std::string& then) {
    const std::string log = (temp_.Path() / "bremhost.log").string();
    return RunProgram("bremhost " + project_.string() + " --window --seconds 60 " + options + " > " + log +
                      " 2>&1 & pid=$!; for i in $(seq 600); do grep -q '" + ready + "' " + log +
                      " && break; sleep 0.1; done; " + then + "; wait $pid; status=$?; cat " + log +
                      "; exit $status");
  }

  // Runs bremhost in a window while the X driver plays STEPS on it, once
  // the scripts have made their UI.
  Outcome RunWithSteps(const std::string& options, const std::string& steps) {
    return RunUntil(options, kReady, "/usr/bin/python3 " + Driver() + " '" + kTitle + "' " + steps + " >&2");
  }

  const test_support::TempFolder temp_;
  std::filesystem::path project_ = temp_.Path();  // the project bremhost runs
  const VirtualDisplay display_;
};

TEST_F(BremhostWindowTest, ClicksAndDragsReachTheUIWithThePinnedPointerIdsAndClosingQuits) {
  // At twice the scale: window pixels are twice the screen's.
  const Outcome outcome = RunWithSteps(
      "--window-scale 2",
      "move 200 300 sleep 0.3 press 1 sleep 0.3 release 1 sleep 0.3 "
      "press 3 sleep 0.3 release 3 sleep 0.3 "
      "move 432 300 sleep 0.3 press 1 sleep 0.3 move 500 300 sleep 0.2 move 600 300 sleep 0.2 move 688 300 "
      "sleep 0.3 release 1 sleep 0.3 close");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(
      InOrder(outcome.output, {"pointer -1 is over the UI", "the button's method ran",
                               "the right button is down", "the stick was pressed at 0.1",
                               "the stick was dragged to 0.9", "bremhost: the window was closed; quitting"}))
      << outcome.output;
  EXPECT_EQ(outcome.output.find("pointer 0 is over the UI"), std::string::npos) << outcome.output;
}

// Clicks faster than the frames (five a second here): every press and
// release reaches the UI in order, so each click calls the method.
TEST_F(BremhostWindowTest, EveryPressAndReleaseWithinOneFrameReachesTheUI) {
  struct Case {
    const char* what;
    const char* steps;  // after moving over the button
  };
  const Case cases[] = {
      {"a double click given at once", "press 1 release 1 press 1 release 1"},
      {"a held button released and pressed again at once",
       "press 1 sleep 0.6 release 1 press 1 sleep 0.6 release 1"},
  };
  for (const Case& one : cases) {
    const Outcome outcome =
        RunWithSteps("--fps 5", std::string("move 100 150 sleep 0.5 ") + one.steps + " sleep 1.5 close");
    EXPECT_EQ(outcome.status, 0) << one.what << "\n" << outcome.output;
    std::size_t clicks = 0;
    for (std::size_t at = outcome.output.find("the button's method ran"); at != std::string::npos;
         at = outcome.output.find("the button's method ran", at + 1)) {
      ++clicks;
    }
    EXPECT_EQ(clicks, 2u) << one.what << "\n" << outcome.output;
  }
}

// A form with a thumb stick (fixed: only its knob takes a press) in the
// middle of a 400 x 300 screen: its pad 160 pixels wide, its knob 40, a
// reach of 50 pixels.
constexpr const char* kStickForm = R"({"version": 1, "root": {
  "name": "StickForm", "layer": 5,
  "components": [{"type": "Engine.RectTransform"}, {"type": "Engine.Canvas"}, {"type": "Engine.GraphicRaycaster"},
                 {"type": "Brem.LuaUIFormLogic"}],
  "children": [{"name": "Pad", "layer": 5, "components": [
      {"type": "Engine.RectTransform", "properties": {"sizeDelta": [160, 160]}},
      {"type": "Engine.Image", "properties": {"color": [0.5, 0.5, 0.5, 1]}},
      {"type": "Brem.Joystick",
       "properties": {"backGround": {"ref": "Pad"}, "handle": {"ref": "Pad/Knob"}, "dynamic": false, "maxRadius": 50}}],
    "children": [{"name": "Knob", "layer": 5, "components": [
      {"type": "Engine.RectTransform", "properties": {"sizeDelta": [40, 40]}},
      {"type": "Engine.Image", "properties": {"color": [1, 0, 0, 1]}}]}]}]}})";

// Prints what the stick reports and where its knob was when it was let go.
constexpr const char* kStickMain = R"lua(
UIClass = UIClass or {}
local StickForm = {}
local stick, knob, last
local seen = {}
local function Once(what)
  if not seen[what] then
    seen[what] = true
    print(what)
  end
end
function StickForm:CInit()
  stick = self.Controller:GetComponent(Brem.Joystick, "Pad")
  knob = self.Controller:GetComponent(Engine.RectTransform, "Pad/Knob")
  stick.OnPointerDown = function() print("the stick was pressed") end
  stick.OnValueChanged = function(angle, distance)
    Once(string.format("the stick points at %.0f degrees, %.1f of its reach", angle, distance))
  end
  stick.OnPointerUp = function()
    print(string.format("the stick was let go with its knob at (%.0f, %.0f)", last.x, last.y))
  end
end
function StickForm:CPreOpen() self.Controller:FadeIn(true) end
function StickForm:OnOpenFadeDone() print("the UI is up") end
UIClass.StickForm = StickForm

function ClientInit() Brem.UIExtension.Open("Assets/BundleResources/UI/StickForm.prefab", "Default") end
function ClientUpdate()
  if knob then last = knob.localPosition end
  local events = Engine.EventSystem.current
  if stick and stick.IsDraging and events:IsPointerOverGameObject(-1) then Once("pointer -1 holds the stick") end
end
)lua";

// The stick takes the left button (pointer -1) and ignores the right one
// (-2); a drag past its reach moves the knob to the edge, pointing right.
TEST_F(BremhostWindowTest, ALeftButtonDragMovesTheJoystickAndTheRightButtonDoesNot) {
  temp_.Write("Assets/BundleResources/UI/StickForm.prefab", kStickForm);
  temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", kStickMain);
  temp_.Write("project.json",
              std::string(R"({"name": ")") + kTitle + R"(", "base": {"editorResourceMode": true},
      "ui": {"groups": [{"name": "Default", "depth": 1}]},
      "application": {"screenWidth": 400, "screenHeight": 300, "persistentDataPath": "Persistent"}})");
  const std::string drag =
      "move 200 150 sleep 0.3 press B sleep 0.2 move 230 150 sleep 0.2 move 260 150 "
      "sleep 0.2 move 280 150 sleep 0.4 release B sleep 0.3 ";
  const auto with = [&drag](const char* button) {
    std::string steps = drag;
    for (std::size_t at = steps.find(" B "); at != std::string::npos; at = steps.find(" B ", at)) {
      steps.replace(at + 1, 1, button);
    }
    return steps;
  };
  const Outcome outcome = RunWithSteps("", with("3") + with("1") + "close");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(InOrder(outcome.output, {"the stick was pressed", "pointer -1 holds the stick",
                                       "the stick points at 90 degrees, 1.0 of its reach",
                                       "the stick was let go with its knob at (50, 0)",
                                       "bremhost: the window was closed; quitting"}))
      << outcome.output;
  const std::size_t first = outcome.output.find("the stick was pressed");
  EXPECT_EQ(outcome.output.find("the stick was pressed", first + 1), std::string::npos)
      << "the right button pressed it too\n"
      << outcome.output;
}

// The demo in a window waits for the user instead of closing its form and
// quitting by itself: its buttons' methods run where they are drawn.
TEST_F(BremhostWindowTest, TheDemoWaitsForItsButtonsAndClosingTheWindowQuits) {
  project_ = temp_.Path() / "demo";
  std::filesystem::copy(test_support::SourceFolder() / "examples/demo", project_,
                        std::filesystem::copy_options::recursive);
  // A 1920 x 1080 screen at half the scale: the welcome form's Close and Quit
  // buttons are centred 130 pixels left and right of the centre, 120 below it.
  const std::string click_close = "move 415 330 sleep 0.3 press 1 sleep 0.2 release 1 sleep 1 ";
  const std::string click_quit = "move 545 330 sleep 0.3 press 1 sleep 0.2 release 1 sleep 1 ";
  struct Case {
    std::string steps;
    std::vector<std::string> lines;
    const char* absent;
  };
  const Case cases[] = {
      {click_close + "close",
       {"[demo] welcome form faded in; click Close", "[demo] Close clicked",
        "[demo] sound 2 plays in UISound", "[demo] welcome form closed (shutdown: false)",
        "bremhost: the window was closed; quitting", "[demo] application quits"},
       "asking to quit"},
      {click_quit,
       {"[demo] welcome form faded in; click Close", "[demo] Quit clicked", "asking to quit",
        "[demo] welcome form closed (shutdown: true)", "[demo] application quits"},
       "the window was closed"},
  };
  for (const Case& one : cases) {
    // The driver waits two seconds first: headless the demo would be gone.
    const Outcome outcome =
        RunUntil("--window-scale 0.5", "welcome form faded in",
                 "sleep 2; /usr/bin/python3 " + Driver() + " 'Brem demo' " + one.steps + " >&2");
    EXPECT_EQ(outcome.status, 0) << one.steps << "\n" << outcome.output;
    EXPECT_TRUE(InOrder(outcome.output, one.lines)) << one.steps << "\n" << outcome.output;
    for (const char* absent : {"it clicks and closes", one.absent}) {
      EXPECT_EQ(outcome.output.find(absent), std::string::npos) << one.steps << "\n" << outcome.output;
    }
  }
}

TEST_F(BremhostWindowTest, FocusAndMinimiseReachTheScripts) {
  const Outcome outcome =
      RunWithSteps("", "unfocus sleep 0.4 focus sleep 0.4 minimise sleep 0.4 restore sleep 0.4 close");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(InOrder(outcome.output, {"focus: false", "focus: true", "pause: true", "pause: false"}))
      << outcome.output;
}

TEST_F(BremhostWindowTest, AScreenshotAfterAFrameHoldsWhatWasDrawn) {
  const std::string shot = (temp_.Path() / "shot.png").string();
  const Outcome outcome = RunProgram("bremhost " + temp_.Path().string() +
                                     " --window --step 0.02 --frames 5 --screenshot-after 3 " + shot);
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("bremhost: screenshot written to " + shot), std::string::npos)
      << outcome.output;
  struct Probe {
    const char* what;
    int x;
    int y;
    const char* rgb;
  };
  const Probe probes[] = {
      {"the button", 100, 150, "0 0 255\n"},
      {"the square on the canvas above", 340, 60, "255 0 0\n"},
      {"nothing", 20, 20, "0 0 0\n"},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(PixelOf(shot, probe.x, probe.y), probe.rgb) << probe.what;
  }
}

// The boot chain's fade cover lies over every form: opaque it hides them,
// half-way it lets them show through.
TEST_F(BremhostWindowTest, AScreenshotShowsTheFadeCoverOverTheUI) {
  struct Case {
    const char* cover;
    const char* button;  // the button's centre
    const char* empty;   // where no form draws
  };
  const Case cases[] = {
      {"Engine.Color(0, 1, 0, 1)", "0 255 0\n", "0 255 0\n"},
      {"Engine.Color(1, 1, 1, 0.5)", "128 128 255\n", "128 128 128\n"},
  };
  for (const Case& one : cases) {
    temp_.Write("Product/Lua/game_lua/brem_lua/main.lua",
                std::string(kMain) +
                    "\nlocal PlainInit = ClientInit\nfunction ClientInit()\n  PlainInit()\n" +
                    "  Brem.Game.GameData:FadeIn(0.02, " + one.cover + ")\nend\n");
    const std::string shot = (temp_.Path() / "cover.png").string();
    const Outcome outcome = RunProgram("bremhost " + temp_.Path().string() +
                                       " --window --step 0.02 --frames 6 --screenshot-after 5 " + shot);
    ASSERT_EQ(outcome.status, 0) << one.cover << "\n" << outcome.output;
    EXPECT_EQ(PixelOf(shot, 100, 150), one.button) << one.cover;
    EXPECT_EQ(PixelOf(shot, 20, 20), one.empty) << one.cover;
  }
}

// Keys in the window: F12 writes a screenshot into the persistent folder and
// logs its path; a button's number and Enter answer a dialog as on the
// terminal (standard input here is no terminal).
TEST_F(BremhostWindowTest, F12WritesAScreenshotAndKeysAnswerTheDialog) {
  temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", R"(
function ClientInit()
  local p = Brem.DialogParams()
  p.Mode = 2
  p.Title = "Ready?"
  p.ConfirmText = "Yes"
  p.CancelText = "No"
  p.OnClickConfirm = function() print("confirmed") end
  p.OnClickCancel = function() print("cancelled") end
  Brem.Game.GameData:OpenDialog(p)
  print("the UI is up")
end
)");
  const Outcome outcome = RunWithSteps("", "key F12 sleep 0.3 key 2 key Return sleep 0.3 close");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(InOrder(outcome.output, {"dialog: Ready?", "answer: [2] No", "cancelled"})) << outcome.output;
  const std::string logged = "bremhost: screenshot written to ";
  const auto at = outcome.output.find(logged);
  ASSERT_NE(at, std::string::npos) << outcome.output;
  const std::filesystem::path shot =
      outcome.output.substr(at + logged.size(), outcome.output.find('\n', at) - at - logged.size());
  EXPECT_EQ(shot.parent_path(), std::filesystem::canonical(temp_.Path()) / "Persistent");
  EXPECT_EQ(shot.extension(), ".png");
  EXPECT_EQ(PixelOf(shot.string(), 10, 10), "36 38 51\n") << "the dialog's panel";
}

// The window leaves the host's signals alone: SIGTERM still stops a script
// stuck in a loop, and the run ends cleanly.
TEST_F(BremhostWindowTest, ATerminationSignalStillStopsAStuckScript) {
  temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", R"(
local frames = 0
function ClientUpdate()
  frames = frames + 1
  if frames == 30 then print("stuck") while true do end end
end
function ClientLeave(owner, shutdown) print("leave " .. tostring(shutdown)) end
)");
  const Outcome outcome = RunUntil("", "stuck", "kill -TERM $pid");
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_TRUE(InOrder(outcome.output, {"stuck", "leave true"})) << outcome.output;
}

TEST_F(BremhostWindowTest, AMissingScreenshotFailsTheRun) {
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"--frames 2 --screenshot-after 5 shot.png",
       "bremhost: --screenshot-after: the run ended before frame 5"},
      {"--frames 5 --screenshot-after 3 /nonexistent/shot.png",
       "bremhost: --screenshot-after: cannot write /nonexistent/shot.png"},
  };
  for (const Case& one : cases) {
    const Outcome outcome =
        RunProgram("bremhost " + temp_.Path().string() + " --window --step 0.02 " + one.options);
    EXPECT_EQ(outcome.status, 1) << one.options << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find(one.message), std::string::npos) << one.options << "\n" << outcome.output;
  }
}

TEST(BremhostWindowWithoutDisplayTest, FailsAtOnceWithItsMessageAndStatus2) {
  const test_support::TempFolder temp;
  WriteProject(temp);
  const ScopedVariable display("DISPLAY", std::nullopt);
  const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  const Outcome outcome = RunProgram("bremhost " + temp.Path().string() + " --window --frames 5");
  EXPECT_EQ(outcome.status, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("bremhost: --window: no display to open a window on"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.output.find("project "), std::string::npos) << "the project was read: " << outcome.output;
}

}  // namespace
}  // namespace brem_test
