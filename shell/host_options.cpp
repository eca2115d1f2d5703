#include "shell/host_options.hpp"

#include <stdexcept>

#include "platform/base/option_numbers.hpp"

namespace Brem {

namespace {

using base::PositiveInteger;
using base::PositiveNumber;
using base::WholeNumber;

// Slower pacing than a frame in 1000 seconds is a mistake, and a frame time
// far beyond that overflows the clock's durations.
constexpr double kLowestFps = 0.001;

double FramesPerSecond(const std::string& option, const std::string& text) {
  const double value = PositiveNumber(option, text);
  if (value < kLowestFps) {
    throw std::invalid_argument(option + " needs at least 0.001 frames a second, not \"" + text + "\"");
  }
  return value;
}

}  // namespace

const char* HostOptions::Usage() {
  return "usage: bremhost [PROJECT] [options]\n"
         "  PROJECT            a project folder or its project.json (default: the demo)\n"
         "  --frames N         stop after N frames\n"
         "  --seconds S        stop after S seconds of frame time\n"
         "  --fps F            run F frames a second by the real clock (default 60)\n"
         "  --step S           feed a fixed frame time of S seconds without waiting\n"
         "  --log-level L      debug, info, warning or error (default info)\n"
         "  --log-file PATH    also append the log to PATH\n"
         "  --device-id ID     this instance's device id\n"
         "  --snapshot FILE    write an SVG picture of the UI after the last frame\n"
         "  --answer LIST      answer the native dialogs in order: 1, 2, 3 (confirm, cancel,\n"
         "                     other), separated by commas\n"
         "  --instance K       run as instance K (0 or more) of a fleet; default: the\n"
         "                     scheduler's SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX\n"
         "  --fleet-count N    the fleet's size (default: BREM_FLEET_COUNT)\n"
         "  --fleet-id ID      the fleet's id, which device ids derive from (default:\n"
         "                     BREM_FLEET_ID, else \"brem\")\n"
         "  --persistent DIR   the persistent folder (an instance's is DIR/instance-K)\n"
         "  --summary FILE     write a JSON summary of the run to FILE when it stops\n"
         "  --window           show the UI in a desktop window (needs a display)\n"
         "  --window-scale F   scale the window by F (default 1)\n"
         "  --screenshot-after N FILE.png\n"
         "                     with --window: write the window's picture after frame N\n"
         "  --audio            play the sounds on the audio device (SDL2_mixer)\n"
         "  --help             show this text\n";
}

HostOptions HostOptions::Parse(const std::vector<std::string>& args) {
  HostOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) {
        throw std::invalid_argument(arg + " needs a value");
      }
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--audio") {
      options.audio = true;
    } else if (arg == "--frames") {
      options.frames = PositiveInteger(arg, value());
    } else if (arg == "--seconds") {
      options.seconds = PositiveNumber(arg, value());
    } else if (arg == "--fps") {
      options.fps = FramesPerSecond(arg, value());
    } else if (arg == "--step") {
      options.step = PositiveNumber(arg, value());
    } else if (arg == "--log-level") {
      options.log_level = value();
    } else if (arg == "--log-file") {
      options.log_file = value();
    } else if (arg == "--device-id") {
      options.device_id = value();
      if (options.device_id->empty()) {
        throw std::invalid_argument("--device-id needs a non-empty id");
      }
    } else if (arg == "--snapshot") {
      options.snapshot = value();
      if (options.snapshot->empty()) {
        throw std::invalid_argument("--snapshot needs a file name");
      }
    } else if (arg == "--answer") {
      options.answers = ParseDialogAnswers(value());
    } else if (arg == "--instance") {
      options.instance = WholeNumber(arg, value(), 0, "non-negative");
    } else if (arg == "--fleet-count") {
      options.fleet_count = PositiveInteger(arg, value());
    } else if (arg == "--fleet-id" || arg == "--persistent" || arg == "--summary") {
      const std::string& text = value();
      if (text.empty()) {
        throw std::invalid_argument(arg + " needs a non-empty value");
      }
      if (arg == "--fleet-id") {
        options.fleet_id = text;
      } else if (arg == "--persistent") {
        options.persistent = text;
      } else {
        options.summary = text;
      }
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--window-scale") {
      options.window_scale = PositiveNumber(arg, value());
    } else if (arg == "--screenshot-after") {
      const std::int64_t frame = PositiveInteger(arg, value());
      const std::string& file = value();
      if (file.empty()) {
        throw std::invalid_argument("--screenshot-after needs a file name");
      }
      options.screenshot_after.emplace(frame, file);
    } else if (arg.starts_with("-")) {
      throw std::invalid_argument("unknown option " + arg);
    } else if (options.project) {
      throw std::invalid_argument("more than one project given: " + options.project->string() + " and " +
                                  arg);
    } else {
      options.project = arg;
    }
  }
  if (options.screenshot_after && !options.window) {
    throw std::invalid_argument("--screenshot-after needs --window");
  }
  if (options.fps && options.step) {
    throw std::invalid_argument("--fps and --step exclude each other");
  }
  return options;
}

}  // namespace Brem
