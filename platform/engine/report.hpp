#pragma once

#include <functional>
#include <string_view>

namespace engine {

// The engine sits below the framework and cannot reach its log, so it reports
// through a hook the framework connects at start-up. Until then, or after
// SetReporter(nullptr), reports go to stderr.
enum class Severity { Info, Warning, Error };

using Reporter = std::function<void(Severity, std::string_view)>;

// Thread-safe. The reporter itself must be safe to call from any thread that
// reports (the engine reports from the main thread only); when it throws, the
// report goes to stderr instead.
void SetReporter(Reporter reporter);
void Report(Severity severity, std::string_view message);

inline void ReportInfo(std::string_view message) {
  Report(Severity::Info, message);
}
inline void ReportWarning(std::string_view message) {
  Report(Severity::Warning, message);
}
inline void ReportError(std::string_view message) {
  Report(Severity::Error, message);
}

}  // namespace engine
