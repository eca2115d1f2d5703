#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/dialog_answers.hpp"

namespace Brem {

// Command line of bremhost.
struct HostOptions {
  std::optional<std::filesystem::path> project;  // folder or project file; none: the demo
  std::optional<std::int64_t> frames;            // stop after N frames
  std::optional<double> seconds;                 // stop after S seconds of frame time
  std::optional<double> fps;                     // pace frames by the real clock
  std::optional<double> step;                    // fixed frame time, fed without waiting
  std::string log_level = "info";
  std::optional<std::filesystem::path> log_file;
  std::optional<std::string> device_id;
  std::optional<std::filesystem::path> snapshot;  // SVG of the UI after the last frame
  // Answers to the native dialog, in order (--answer); none: the keyboard
  // answers when standard input is a terminal.
  std::optional<std::vector<DialogButton>> answers;
  // One client of a fleet: its instance, the fleet's size and id, its
  // persistent folder and the summary it writes when it stops.
  std::optional<std::int64_t> instance;
  std::optional<std::int64_t> fleet_count;
  std::optional<std::string> fleet_id;
  std::optional<std::filesystem::path> persistent;
  std::optional<std::filesystem::path> summary;
  // The desktop window (--window), its scale, and a screenshot written
  // after frame N.
  bool window = false;
  double window_scale = 1.0;
  std::optional<std::pair<std::int64_t, std::filesystem::path>> screenshot_after;
  bool audio = false;  // play the sound manager's clips on the audio device
  bool help = false;

  // Throws std::invalid_argument with a message fit for the terminal.
  static HostOptions Parse(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace Brem
