#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/world.hpp"
#include "platform/window/asset_reader.hpp"

namespace window {

struct WindowOptions {
  std::string title;
  int width = 0;  // the screen's pixels, before the scale
  int height = 0;
  double scale = 1.0;
};

// What the window's events ask of the host, gathered over one pump.
struct WindowRequests {
  bool close = false;       // the window was closed
  bool screenshot = false;  // F12 was pressed
  std::string keys;         // the characters typed ("1" .. "9" and Enter as "\n")
};

// SDL's video, started while one of these lives. Nothing of SDL runs
// without it.
class VideoSession {
 public:
  // Throws WindowError naming the reason when there is no display.
  VideoSession();
  ~VideoSession();
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
};

// A desktop window showing the UI at the application's screen size (times
// the scale). Pointer input goes into engine::Input the way a device gives
// it: mouse buttons 0..2 (the event system's pointers -1..-3) and touches
// by finger from 0 in the order they land. A button's presses and releases
// reach the scripts one a frame, in order, however many fall in one pump.
// Focus and minimise reach the world's components.
class DesktopWindow {
 public:
  // Needs a live VideoSession; throws WindowError.
  DesktopWindow(const WindowOptions& options, AssetReader read = ResourceManagerReader());
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  WindowRequests PumpEvents(engine::World& world);
  // Draws the world's UI and shows it; with a screenshot path the picture
  // is also written there as PNG (throws WindowError when it cannot be).
  void Draw(const engine::World& world,
            const std::optional<std::filesystem::path>& screenshot = std::nullopt);
  // The display's refresh rate in frames a second, or 0 when unknown.
  double RefreshRate() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace window
