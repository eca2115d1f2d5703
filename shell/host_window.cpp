/*
 * Ties a desktop window to a world through two frame hooks. At FrameStart the window's events are
 * pumped into the world, typed keys go to the terminal mirror and a close request shuts the game
 * down. A screenshot request waits in a flag until the Render hook, which turns it into a path for
 * the draw. The screenshot set by the options is matched by frame number instead, and its failure
 * is kept for ScreenshotProblem rather than logged.
 */
#include "shell/host_window.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/engine/application.hpp"
#include "platform/engine/event_system.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/window/window_error.hpp"

namespace Brem {

namespace {

constexpr double kFallbackFps = 60.0;

window::WindowOptions OptionsOf(const HostOptions& options) {
  const auto facts = engine::Application::Facts();
  return {facts->product_name, facts->screen_width, facts->screen_height, options.window_scale};
}

// "screenshot-20270102-054501-f120.png": the time for people, the frame so
// that two in one second differ.
std::filesystem::path ScreenshotPath(int frame) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 15 characters, as in 20270102-054501, plus the terminator.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return engine::Application::Facts()->persistent_data_path /
         ("screenshot-" + std::string(stamp) + "-f" + std::to_string(frame) + ".png");
}

}  // namespace

// The hooks capture this and are declared after the window and the flags, so those are ready
// before a hook can run.
HostWindow::HostWindow(engine::World& world, const HostOptions& options, TerminalMirror& mirror)
    : world_(world),
      mirror_(mirror),
      screenshot_after_(options.screenshot_after),
      window_(OptionsOf(options)),
      frame_start_hook_(world.AddHook(engine::FramePhase::FrameStart, [this] { FrameStart(); })),
      render_hook_(world.AddHook(engine::FramePhase::Render, [this] { Render(); })) {
  // Clicks reach the UI through an event system; a scene made for headless
  // runs may have none.
  if (engine::EventSystem::Current() == nullptr) {
    world.CreateGameObject("EventSystem").AddComponent<engine::EventSystem>();
  }
}

// The world must outlive this object; hooks left behind would call into a destroyed window.
HostWindow::~HostWindow() {
  world_.RemoveHook(frame_start_hook_);
  world_.RemoveHook(render_hook_);
}

double HostWindow::FramesPerSecond() const {
  const double rate = window_.RefreshRate();
  return rate > 0.0 ? rate : kFallbackFps;
}

std::optional<std::string> HostWindow::ScreenshotProblem() const {
  // Meant for after the run: before the asked frame is drawn, it already says that the run ended
  // too early.
  if (screenshot_problem_ || !screenshot_after_ || screenshot_taken_) {
    return screenshot_problem_;
  }
  return "the run ended before frame " + std::to_string(screenshot_after_->first) + "; no screenshot in " +
         screenshot_after_->second.string();
}

void HostWindow::FrameStart() {
  const window::WindowRequests requests = window_.PumpEvents(world_);
  if (!requests.keys.empty()) {
    mirror_.TypeKeys(requests.keys);
  }
  // Or-ed, so that a frame start without a new request keeps one that is still waiting.
  screenshot_asked_ = screenshot_asked_ || requests.screenshot;
  if (requests.close && !closed_) {
    closed_ = true;
    framework::Log::Info("bremhost: the window was closed; quitting");
    framework::GameEntry::Shutdown(framework::ShutdownType::Quit);
  }
}

void HostWindow::Render() {
  const int frame = world_.GetTime().frame_count;
  std::optional<std::filesystem::path> screenshot;
  // The option's file wins when both requests fall on one frame.
  const bool asked_after = screenshot_after_ && screenshot_after_->first == frame;
  if (asked_after) {
    screenshot = screenshot_after_->second;
  } else if (screenshot_asked_) {
    screenshot = ScreenshotPath(frame);
    std::error_code ignored;
    std::filesystem::create_directories(screenshot->parent_path(), ignored);
  }
  // Cleared before the draw, so that a failed screenshot is not tried again on each frame.
  screenshot_asked_ = false;
  try {
    window_.Draw(world_, screenshot);
    if (screenshot) {
      framework::Log::Info("bremhost: screenshot written to " + screenshot->string());
    }
    // Reached only when the draw did not throw.
    screenshot_taken_ = screenshot_taken_ || asked_after;
  } catch (const window::WindowError& error) {
    if (asked_after) {
      screenshot_problem_ = error.what();  // the run's end reports it
    } else {
      framework::Log::Error(std::string("bremhost: ") + error.what());
    }
  }
}

}  // namespace Brem
