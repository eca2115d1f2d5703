#include "platform/framework/log.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace framework {

namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  std::shared_ptr<LogSink> fallback;
};

// Built on first use, so logging from another file's static initialiser finds a ready state.
LogState& State() {
  static LogState state;
  return state;
}

std::atomic<LogLevel> current_level{LogLevel::Info};

const char* Colour(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "\x1b[90m";
    case LogLevel::Info:
      return "\x1b[0m";
    case LogLevel::Warning:
      return "\x1b[33m";
    case LogLevel::Error:
      return "\x1b[31m";
  }
  return "";
}

}  // namespace

std::string_view LogLevelName(LogLevel level) noexcept {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

// Compares with LogLevelName, so both directions share one spelling, and case matters: "Warning"
// is refused.
LogLevel ParseLogLevel(std::string_view text) {
  for (auto level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(level)) {
      return level;
    }
  }
  throw std::invalid_argument("unknown log level \"" + std::string(text) +
                              "\" (expected debug, info, warning or error)");
}

std::string EscapeControl(std::string_view text, bool keep_newlines) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range; as a signed char they
    // would be negative and compare below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
    } else if (c == '\n') {
      out += keep_newlines ? "\n" : "\\n";
    } else if (c == '\t') {
      out += keep_newlines ? "\t" : "\\t";
    } else if (c == '\r') {
      // Escaped in either mode, since a raw carriage return lets text overwrite the start of a
      // terminal line.
      out += "\\r";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // High half first: ESC is 0x1b, which gives 1 and then b, written as \x1b.
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xf]);
    }
  }
  return out;
}

ConsoleSink::ConsoleSink() : colour_(isatty(STDERR_FILENO) == 1) {}

void ConsoleSink::Write(LogLevel level, std::string_view message) {
  const std::string text = EscapeControl(message, true);
  if (colour_) {
    // data() can serve as a C string here because LogLevelName returns views of whole string
    // literals.
    std::fprintf(stderr, "%s[%s]\x1b[0m %s\n", Colour(level), LogLevelName(level).data(), text.c_str());
  } else {
    std::fprintf(stderr, "[%s] %s\n", LogLevelName(level).data(), text.c_str());
  }
  std::fflush(stderr);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
  if (file_ == nullptr) {
    throw std::runtime_error("cannot open log file " + path + ": " + std::strerror(errno));
  }
}

FileSink::~FileSink() {
  std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view message) {
  const std::string text = EscapeControl(message, false);
  std::fprintf(file_, "[%s] %s\n", LogLevelName(level).data(), text.c_str());
  std::fflush(file_);
}

void Log::SetLevel(LogLevel level) noexcept {
  current_level.store(level);
}

LogLevel Log::Level() noexcept {
  return current_level.load();
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Removes every entry equal to this pointer, so a sink added twice goes completely in one call.
  std::erase(state.sinks, sink);
}

void Log::ResetSinks() {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
  // Checked before locking, so a filtered record costs one atomic read.
  if (level < current_level.load(std::memory_order_relaxed)) {
    return;
  }
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sinks.empty()) {
    if (!state.fallback) {
      // Kept once made, so the fallback checks for a terminal a single time.
      state.fallback = std::make_shared<ConsoleSink>();
    }
    state.fallback->Write(level, message);
    return;
  }
  for (const auto& sink : state.sinks) {
    sink->Write(level, message);
  }
}

std::string Log::FormatForLog(std::string_view format, std::span<const FormatArg> args) {
  try {
    return FormatList(format, args);
  } catch (const FormatError& error) {
    return std::string(format) + " [" + error.what() + "]";
  }
}

void CaptureSink::Write(LogLevel level, std::string_view message) {
  // Needed besides the log's lock, because the reading methods run without holding that one.
  std::lock_guard lock(mutex_);
  records_.push_back({level, std::string(message)});
}

std::vector<CaptureSink::Record> CaptureSink::Records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void CaptureSink::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace framework
