#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/text_format.hpp"

namespace framework {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view LogLevelName(LogLevel level) noexcept;
// Parses "debug", "info", "warning" or "error"; throws std::invalid_argument.
LogLevel ParseLogLevel(std::string_view text);

// Replaces control characters (and DEL) by visible escapes ("\n", "\t", "\x1b"),
// so outside text can neither forge log records nor drive a terminal.
std::string EscapeControl(std::string_view text, bool keep_newlines);

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called under the log's lock: sinks need no locking of their own.
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes to stderr; colours the level when stderr is a terminal. Newlines of a
// message (tracebacks) are kept, other control characters escaped.
class ConsoleSink final : public LogSink {
 public:
  ConsoleSink();
  void Write(LogLevel level, std::string_view message) override;

 private:
  bool colour_;
};

// Appends one record per line: every control character of the message,
// newlines included, is escaped.
class FileSink final : public LogSink {
 public:
  explicit FileSink(const std::string& path);  // throws std::runtime_error
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void Write(LogLevel level, std::string_view message) override;

 private:
  std::FILE* file_;
};

// Keeps every record it is given, for whoever reads the log back (tests,
// tools that report what a run logged). Reading is safe from any thread.
class CaptureSink final : public LogSink {
 public:
  struct Record {
    LogLevel level;
    std::string message;
  };

  void Write(LogLevel level, std::string_view message) override;
  std::vector<Record> Records() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

// The process log. Thread-safe. With no sink added, records go to the console.
class Log {
 public:
  static void SetLevel(LogLevel level) noexcept;
  static LogLevel Level() noexcept;
  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Drops every sink, so records go to the default console again.
  static void ResetSinks();

  static void Write(LogLevel level, std::string_view message);
  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }

  // With arguments the message is a format text ("{0}" items, see
  // docs/formats.md). A damaged format text is logged as it stands, followed
  // by the formatting error, so a log call never throws for it.
  template <class First, class... Rest>
  static void Write(LogLevel level, std::string_view format, const First& first, const Rest&... rest) {
    if (level < Level()) {
      return;
    }
    const std::array<FormatArg, 1 + sizeof...(Rest)> args{FormatArg(first), FormatArg(rest)...};
    Write(level, FormatForLog(format, args));
  }
  template <class First, class... Rest>
  static void Debug(std::string_view format, const First& first, const Rest&... rest) {
    Write(LogLevel::Debug, format, first, rest...);
  }
  template <class First, class... Rest>
  static void Info(std::string_view format, const First& first, const Rest&... rest) {
    Write(LogLevel::Info, format, first, rest...);
  }
  template <class First, class... Rest>
  static void Warning(std::string_view format, const First& first, const Rest&... rest) {
    Write(LogLevel::Warning, format, first, rest...);
  }
  template <class First, class... Rest>
  static void Error(std::string_view format, const First& first, const Rest&... rest) {
    Write(LogLevel::Error, format, first, rest...);
  }

 private:
  static std::string FormatForLog(std::string_view format, std::span<const FormatArg> args);
};

}  // namespace framework
