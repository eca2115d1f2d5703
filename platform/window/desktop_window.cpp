/*
 * Opens a window through SDL, feeds its events to the engine and shows the painted UI. A
 * VideoSession has to live around the window, whose State owns the SDL window, the renderer and
 * the painter. PumpEvents empties SDL's queue, puts touches into engine::Input as they come,
 * gathers mouse buttons in a ButtonQueue and applies one batch of them at the end. Draw then
 * paints the world and presents the picture. Closing, screenshots and typed keys are left to the
 * host, which gets them in WindowRequests.
 */
#include "platform/window/desktop_window.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/input.hpp"
#include "platform/window/button_queue.hpp"
#include "platform/window/finger_ids.hpp"
#include "platform/window/sdl_painter.hpp"
#include "platform/window/window_error.hpp"

namespace window {

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const noexcept { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const noexcept { SDL_DestroyRenderer(renderer); }
};

// Larger windows than this are a mistaken scale; SDL's sizes are ints.
constexpr double kLargestSide = 16384.0;

// SDL numbers the buttons left, middle, right, while the engine has right before middle, so they
// are mapped one by one. Other buttons give -1, which PumpEvents skips.
int EngineButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

VideoSession::VideoSession() {
  // The host routes SIGINT and SIGTERM itself (a quit request, a second one
  // ends the process); SDL's own handlers would turn them into window events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw WindowError(std::string("no display to open a window on (") + SDL_GetError() + ")");
  }
  // SDL falls back to drivers that show nothing; they count only when asked
  // for by SDL_VIDEODRIVER.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset the same
  // driver counts as having no display.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    // The destructor does not run when the constructor throws, so what was started has to be
    // stopped here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw WindowError("no display to open a window on (DISPLAY and WAYLAND_DISPLAY name none)");
  }
}

VideoSession::~VideoSession() {
  // SDL counts the starts of a subsystem, so these flags must match the ones the constructor
  // started.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

struct DesktopWindow::State {
  int width = 0;
  int height = 0;
  // Members are destroyed from the last to the first, so the renderer goes before the window it
  // draws into. Keep this order.
  std::unique_ptr<SDL_Window, WindowDeleter> window;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
  std::unique_ptr<detail::SdlPainter> painter;
  bool minimised = false;
  FingerIds fingers;
  ButtonQueue buttons;
  // Ids of touches that landed and lifted within one pump. They end at the start of the next pump,
  // so that the frame between still sees them.
  std::set<int> fingers_to_end;

  // Takes a point in logical pixels from the top left: with a height of 720, y 20 becomes 700.
  engine::Vector2 ScreenPoint(float x, float y) const {
    return {x, static_cast<float>(height) - y};  // the engine's screen origin is bottom left
  }
};

DesktopWindow::DesktopWindow(const WindowOptions& options, AssetReader read)
    : state_(std::make_unique<State>()) {
  // NaN would pass the comparisons with zero and with the largest side, so finiteness is tested on
  // its own.
  if (options.width <= 0 || options.height <= 0 || !std::isfinite(options.scale) || options.scale <= 0.0) {
    throw WindowError("a window needs a positive size and scale");
  }
  if (options.width * options.scale > kLargestSide || options.height * options.scale > kLargestSide) {
    throw WindowError("a window of " + std::to_string(options.width) + " x " +
                      std::to_string(options.height) + " scaled by " + std::to_string(options.scale) +
                      " is larger than any display");
  }
  state_->width = options.width;
  state_->height = options.height;
  const int width = static_cast<int>(std::lround(options.width * options.scale));
  const int height = static_cast<int>(std::lround(options.height * options.scale));
  // A small scale can round a side to 0: 10 pixels scaled by 0.01 give 0.1, which becomes 0 and is
  // raised to 1 here.
  state_->window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        std::max(width, 1), std::max(height, 1), SDL_WINDOW_SHOWN));
  if (!state_->window) {
    throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
  }
  // A software renderer's picture goes to the window as it is: through an OpenGL
  // texture (SDL's default) it costs more than the drawing wherever that OpenGL
  // is software too, as under Xvfb. The environment still has the last word.
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
      driver != nullptr && std::string_view(driver) == "software") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  state_->renderer.reset(SDL_CreateRenderer(state_->window.get(), -1, 0));
  if (!state_->renderer) {
    throw WindowError(std::string("cannot draw into the window: ") + SDL_GetError());
  }
  // The UI draws in screen pixels; SDL scales them and maps the mouse back.
  SDL_RenderSetLogicalSize(state_->renderer.get(), options.width, options.height);
  // Comes last because the painter draws through the renderer made above and creates its textures
  // with it.
  state_->painter = std::make_unique<detail::SdlPainter>(state_->renderer.get(), std::move(read));
}

DesktopWindow::~DesktopWindow() {
  // The painter's textures belong to the renderer, so they have to go while it still exists.
  state_->painter.reset();
}

// Meant to be called once a frame: a call applies at most one transition per button and ends the
// touches held over from the call before. The requests start empty each time, so the host has to
// act on them before it pumps again.
WindowRequests DesktopWindow::PumpEvents(engine::World& world) {
  State& state = *state_;
  for (int finger : state.fingers_to_end) {
    engine::Input::EndTouch(finger);
  }
  state.fingers_to_end.clear();
  std::optional<engine::Vector2> pointer;  // where the mouse is now, if it was seen
  std::set<int> touched;
  WindowRequests requests;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        requests.close = true;
        break;
      case SDL_MOUSEMOTION:
        // SDL also reports touches as mouse events under this id. They are skipped because the
        // finger events below already deliver the same touch.
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
          pointer = state.ScreenPoint(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = EngineButton(event.button.button);
        if (event.button.which == SDL_TOUCH_MOUSEID || button < 0) {
          break;
        }
        pointer = state.ScreenPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        state.buttons.Push(button, event.type == SDL_MOUSEBUTTONDOWN, *pointer);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const int finger = event.type == SDL_FINGERUP ? state.fingers.Lift(event.tfinger.fingerId)
                                                      : state.fingers.Of(event.tfinger.fingerId);
        // SDL gives finger places as fractions of the window: 0.25 across a width of 1280 is x
        // 320.
        const engine::Vector2 point = state.ScreenPoint(event.tfinger.x * static_cast<float>(state.width),
                                                        event.tfinger.y * static_cast<float>(state.height));
        if (event.type != SDL_FINGERUP) {
          engine::Input::SetTouch(finger, point);
          if (event.type == SDL_FINGERDOWN) {
            touched.insert(finger);
          }
          break;
        }
        engine::Input::SetTouch(finger, point);
        // A finger that landed in this same pump would be gone before a script saw it, so its end
        // waits for the next pump. One that landed earlier ends at once.
        if (touched.contains(finger)) {
          state.fingers_to_end.insert(finger);
        } else {
          engine::Input::EndTouch(finger);
        }
        break;
      }
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F12) {
          requests.screenshot = true;
        } else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
          // Enter produces no text input event, so its character is added from the key press.
          requests.keys += '\n';
        }
        break;
      case SDL_TEXTINPUT:
        requests.keys += event.text.text;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            requests.close = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            world.SetApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            world.SetApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // The flag lets the world hear of a pause once per change, however often SDL repeats
            // the event.
            if (!state.minimised) {
              state.minimised = true;
              world.SetApplicationPause(true);
            }
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            // Several of these events can follow one restore, and they also come for a window that
            // was never minimised. The pause is lifted only where one was set.
            if (state.minimised) {
              state.minimised = false;
              world.SetApplicationPause(false);
            }
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  // Each transition is seen where it happened; the pointer stays at its
  // latest place once no transition waits for a later frame.
  for (const ButtonQueue::Transition& transition : state.buttons.TakeFrame()) {
    engine::Input::SetMousePosition(transition.point);
    engine::Input::SetMouseButton(transition.button, transition.down);
  }
  // After a press at (10, 10) and a release at (50, 50) in one pump, the pointer stays at (10, 10)
  // for this frame, and the release moves it in the next.
  if (pointer && !state.buttons.Waiting()) {
    engine::Input::SetMousePosition(*pointer);
  }
  return requests;
}

void DesktopWindow::Draw(const engine::World& world, const std::optional<std::filesystem::path>& screenshot) {
  state_->painter->Draw(world);
  // Read before the buffers swap: the back buffer is undefined after.
  std::optional<WindowError> failed;
  if (screenshot) {
    try {
      const detail::SurfacePtr picture = state_->painter->ReadBack();
      detail::SavePng(picture.get(), *screenshot);
    } catch (const WindowError& error) {
      failed = error;
    }
  }
  SDL_RenderPresent(state_->renderer.get());
  // The error is held until the picture is presented, so a screenshot that cannot be written does
  // not cost the frame on screen.
  if (failed) {
    throw *failed;
  }
}

double DesktopWindow::RefreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(state_->window.get());
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) {
    return 0.0;
  }
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0.0;
}

}  // namespace window
