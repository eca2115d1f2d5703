#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/world.hpp"
#include "platform/window/desktop_window.hpp"
#include "shell/host_options.hpp"
#include "shell/terminal_mirror.hpp"

namespace Brem {

// bremhost's desktop window (--window) over the world for the life of the
// object: the application's screen size times --window-scale, the
// project's name as its title. At each frame start it reads the window's
// events (pointer input, focus, minimise, keys for the dialogs; closing is a
// quit); after the render it draws the UI, writing a screenshot on F12 into
// the persistent folder or after the frame --screenshot-after names. A scene
// without an event system gets one, so that clicks reach the UI.
// Needs a live window::VideoSession; throws window::WindowError.
class HostWindow {
 public:
  HostWindow(engine::World& world, const HostOptions& options, TerminalMirror& mirror);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The display's refresh rate, or 60 when it is unknown.
  double FramesPerSecond() const;
  // Why the screenshot --screenshot-after asked for is missing (it could not
  // be written, or the run ended before its frame), or none.
  std::optional<std::string> ScreenshotProblem() const;

 private:
  void FrameStart();
  void Render();

  engine::World& world_;
  TerminalMirror& mirror_;
  std::optional<std::pair<std::int64_t, std::filesystem::path>> screenshot_after_;
  window::DesktopWindow window_;
  bool screenshot_asked_ = false;
  std::optional<std::string> screenshot_problem_;
  bool screenshot_taken_ = false;
  bool closed_ = false;
  engine::HookId frame_start_hook_;
  engine::HookId render_hook_;
};

}  // namespace Brem
