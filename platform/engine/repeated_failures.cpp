#include "platform/engine/repeated_failures.hpp"

#include <cstddef>
#include <map>
#include <utility>

#include "platform/engine/report.hpp"

namespace engine {

namespace {

struct Window {
  double start = 0.0;
  bool started = false;
  // Failures reported in full in this window or before, with how often they
  // came again since the last count.
  std::map<std::string, std::size_t, std::less<>> seen;
};

Window& Failures() {
  static Window window;
  return window;
}

}  // namespace

void ReportFailure(std::string message) {
  Window& window = Failures();
  if (const auto it = window.seen.find(message); it != window.seen.end()) {
    ++it->second;
    return;
  }
  ReportError(message);
  window.seen.emplace(std::move(message), 0);
}

namespace detail {

void ReportRepeatedFailures(double unscaled_seconds) {
  Window& window = Failures();
  if (!window.started || unscaled_seconds < window.start) {
    window.started = true;
    window.start = unscaled_seconds;
    return;
  }
  if (unscaled_seconds - window.start < 1.0) {
    return;
  }
  window.start = unscaled_seconds;
  for (auto it = window.seen.begin(); it != window.seen.end();) {
    if (it->second == 0) {
      // It did not come again for a second: next time it is news.
      it = window.seen.erase(it);
      continue;
    }
    const std::string& message = it->first;
    ReportError(message.substr(0, message.find('\n')) + " (repeated " + std::to_string(it->second) + " times)");
    it->second = 0;
    ++it;
  }
}

}  // namespace detail

}  // namespace engine
