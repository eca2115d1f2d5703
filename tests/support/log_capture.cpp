/*
 * Adds a capture sink to the process-wide log and lowers the level to Debug for as long as the
 * guard lives. Guards that overlap should end in reverse order, since each puts back the level it
 * found.
 */
#include "tests/support/log_capture.hpp"

#include <algorithm>

namespace test_support {

LogCapture::LogCapture()
    : sink_(std::make_shared<framework::CaptureSink>()), previous_level_(framework::Log::Level()) {
  framework::Log::AddSink(sink_);
  framework::Log::SetLevel(framework::LogLevel::Debug);
}

LogCapture::~LogCapture() {
  framework::Log::RemoveSink(sink_);
  framework::Log::SetLevel(previous_level_);
}

bool LogCapture::Contains(framework::LogLevel level, std::string_view text) const {
  // Records returns by value, so one local copy must supply both begin and end.
  const auto records = Records();
  return std::any_of(records.begin(), records.end(), [&](const Record& record) {
    return record.level == level && record.message.find(text) != std::string::npos;
  });
}

std::size_t LogCapture::Count(framework::LogLevel level) const {
  const auto records = Records();
  return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                [&](const Record& record) { return record.level == level; }));
}

}  // namespace test_support
