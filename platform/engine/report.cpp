/*
 * Delivers a message to the installed callback, or to stderr when there is none or it throws. The
 * callback and its mutex are function-local statics, built on first use, so reports work even
 * during static initialisation.
 */
#include "platform/engine/report.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

Reporter& CurrentReporter() {
  static Reporter reporter;
  return reporter;
}

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::Info:
      return "info";
    case Severity::Warning:
      return "warning";
    case Severity::Error:
      return "error";
  }
  return "error";
}

// Outside text (names, URLs) must not drive the terminal.
void WriteToStderr(Severity severity, std::string_view message) {
  std::string line = "[engine ";
  line += SeverityName(severity);
  line += "] ";
  for (char c : message) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged so UTF-8 text survives; a tab is written as \x09.
    if (byte == '\n' || (byte >= 0x20 && byte != 0x7f)) {
      line += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void SetReporter(Reporter reporter) {
  std::lock_guard lock(ReporterMutex());
  CurrentReporter() = std::move(reporter);
}

void Report(Severity severity, std::string_view message) {
  Reporter reporter;
  {
    // The copy is made under the lock and called outside it, so a reporter may call Report or
    // SetReporter without deadlocking on the non-recursive mutex.
    std::lock_guard lock(ReporterMutex());
    reporter = CurrentReporter();
  }
  if (reporter) {
    // Reports come from places that must not throw (notification guards).
    try {
      reporter(severity, message);
      return;
    } catch (...) {
    }
  }
  WriteToStderr(severity, message);
}

}  // namespace engine
