// The draw cost of a 200-element UI (100 images with a sprite decoded from PNG
// bytes, 100 texts) on the 1920 x 1080 screen, per frame: the world's frame
// headless (a step), and the same frame stepped and then drawn and shown in a
// desktop window by SDL's software renderer. The window is on an Xvfb server
// this program starts on a free display and stops; when Xvfb cannot start, on
// SDL's offscreen video driver (the line says which). Prints both, the
// drawing alone and the ratio; the goal is under 4 ms a frame for drawing.
// It also prints the frame drawn off-screen into memory by the same renderer,
// which tells the painting apart from showing the picture, and the window
// shown without SDL's OpenGL framebuffer.
//
//   window_draw_bench [FRAMES]   (default 300)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bench/bench_folder.hpp"
#include "platform/base/files.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/texture.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/window/desktop_window.hpp"
#include "platform/window/ui_picture.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kElements = 200;
constexpr int kColumns = 20;
constexpr double kGoalMilliseconds = 4.0;

// An Xvfb server on the display it picks itself (-displayfd), stopped when
// this goes; Display() is empty when it could not start.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    // The display number and a newline, once the server listens.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
      number.push_back(c);
    }
    ::close(fds[0]);
    if (!number.empty()) {
      display_ = ":" + number;
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& Display() const noexcept { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A canvas of 10 rows of 20 cells, alternately an image and a text.
std::string Screen() {
  std::string children;
  for (int i = 0; i < kElements; ++i) {
    const int x = -900 + (i % kColumns) * 95;
    const int y = 480 - (i / kColumns) * 105;
    const std::string place = R"({"type": "Engine.RectTransform", "properties": {"anchoredPosition": [)" +
                              std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [90, 60]}})";
    const std::string what =
        i % 2 == 0 ? R"({"type": "Engine.Image", "properties": {"sprite": {"asset": "tile.png"}}})"
                   : R"({"type": "Engine.Text", "properties": {"text": "Item )" + std::to_string(i) +
                         R"(", "fontSize": 22, "color": [1, 1, 1, 1]}})";
    children += (i > 0 ? ",\n" : "") + std::string(R"({"name": "E)") + std::to_string(i) +
                R"(", "components": [)" + place + ", " + what + "]}";
  }
  return R"({"version": 1, "root": {"name": "Screen", "components": [{"type": "Engine.RectTransform"},
      {"type": "Engine.Canvas", "properties": {"sortingOrder": 0}}], "children": [)" +
         children + "]}}";
}

engine::TemplateResolvers Tile() {
  engine::TemplateResolvers resolvers;
  resolvers.asset = [](std::string_view kind, std::string_view name) -> std::shared_ptr<engine::Object> {
    if (kind != "Sprite" || name != "tile.png") {
      return nullptr;
    }
    return engine::Sprite::Create("tile.png", std::make_shared<engine::Texture2D>("tile.png", 32, 32));
  };
  return resolvers;
}

framework::AssetBytes ReadTile(std::string_view name) {
  if (name != "tile.png") {
    return {framework::LoadResourceStatus::NotExist, "no such asset", {}};
  }
  return {framework::LoadResourceStatus::Success, {}, base::ReadFileBytes(BREM_BENCH_TILE)};
}

double MillisecondsPerFrame(int frames, const std::function<void()>& frame) {
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i) {
    frame();
  }
  const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
  return elapsed.count() / frames;
}

double Best(int frames, const std::function<void()>& frame) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    best = std::min(best, MillisecondsPerFrame(frames, frame));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 300;

  const bench::BenchFolder folder("brem_window_draw_bench");
  exports::RegisterEngineAndFramework();

  int status = 0;
  {
    engine::World world;
    framework::BuildFramework(world.CreateGameObject("Framework"));
    engine::SceneTemplate::Load("screen", Screen(), Tile()).Instantiate(world);
    const auto step = [&world] { world.Step(0.016f); };
    const double headless = Best(frames, step);
    // The same drawing into memory: what the window adds on top is showing it.
    window::UIPicture picture(1920, 1080, ReadTile);
    const auto pictured_frame = [&] {
      world.Step(0.016f);
      picture.Draw(world);
    };
    pictured_frame();
    const double pictured = Best(frames, pictured_frame);

    const Xvfb xvfb;
    const bool on_xvfb = !xvfb.Display().empty();
    if (on_xvfb) {
      ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
      ::unsetenv("WAYLAND_DISPLAY");
    } else {
      ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    // One video session each: SDL decides how it shows pictures once a session.
    const auto in_a_window = [&] {
      const window::VideoSession video;
      window::DesktopWindow shown({"window_draw_bench", 1920, 1080, 1.0}, ReadTile);
      const auto drawn_frame = [&] {
        world.Step(0.016f);
        shown.PumpEvents(world);
        shown.Draw(world);
      };
      drawn_frame();  // textures and glyphs are made once
      return Best(frames, drawn_frame);
    };
    try {
      const double drawn = in_a_window();
      // SDL shows a software renderer's picture through an OpenGL texture
      // unless told not to; under Xvfb that OpenGL is itself software.
      ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
      const double plainly_drawn = in_a_window();
      const double drawing = std::max(0.0, drawn - headless);
      std::printf("window_draw_bench: %d elements (%d images, %d texts), %d frames, best of %d rounds\n",
                  kElements, kElements / 2, kElements / 2, frames, kRounds);
      std::printf("  headless frame:                  %8.3f ms\n", headless);
      std::printf("  frame drawn in a window:         %8.3f ms (%s)\n", drawn,
                  on_xvfb ? ("on Xvfb " + xvfb.Display()).c_str() : "on SDL's offscreen video driver");
      std::printf("  drawing alone:                   %8.3f ms (goal under %.0f ms: %s)\n", drawing,
                  kGoalMilliseconds, drawing < kGoalMilliseconds ? "met" : "missed");
      std::printf("  ratio drawn / headless:          %8.1f\n", drawn / headless);
      std::printf("  frame drawn in a window shown without OpenGL: %8.3f ms (drawing alone %.3f ms)\n",
                  plainly_drawn, std::max(0.0, plainly_drawn - headless));
      std::printf("  frame drawn off-screen:          %8.3f ms (the same renderer into memory, not shown)\n",
                  pictured);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "window_draw_bench: %s\n", error.what());
      status = 1;
    }
  }
  return status;
}
