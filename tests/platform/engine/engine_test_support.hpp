/*
 * Collects the engine's reports in a list while a ReportCapture lives, for tests to search by
 * severity and text. Keep one alive at a time, as the destructor sets the reporter to null and
 * does not restore an earlier one.
 */
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/report.hpp"

namespace engine_test {

// Captures the engine's reports for the life of the guard.
class ReportCapture {
 public:
  ReportCapture() {
    engine::SetReporter([this](engine::Severity severity, std::string_view message) {
      std::lock_guard lock(mutex_);
      records_.emplace_back(severity, std::string(message));
    });
  }
  ~ReportCapture() { engine::SetReporter(nullptr); }
  // The installed reporter holds this object's address, so the object must stay where it was
  // built.
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  bool Contains(engine::Severity severity, std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (const auto& [level, message] : records_) {
      if (level == severity && message.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  std::size_t Count(engine::Severity severity) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& record : records_) {
      count += record.first == severity ? 1 : 0;
    }
    return count;
  }

 private:
  // Guards records_ against reports from several threads; mutable so that the const queries can
  // lock it.
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::Severity, std::string>> records_;
};

}  // namespace engine_test
