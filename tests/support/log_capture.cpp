#include "tests/support/log_capture.hpp"

#include <algorithm>

namespace test_support {

class LogCapture::Sink final : public framework::LogSink {
 public:
  void Write(framework::LogLevel level, std::string_view message) override {
    std::lock_guard lock(mutex);
    records.push_back({level, std::string(message)});
  }

  mutable std::mutex mutex;
  std::vector<Record> records;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), previous_level_(framework::Log::Level()) {
  framework::Log::AddSink(sink_);
  framework::Log::SetLevel(framework::LogLevel::Debug);
}

LogCapture::~LogCapture() {
  framework::Log::RemoveSink(sink_);
  framework::Log::SetLevel(previous_level_);
}

std::vector<LogCapture::Record> LogCapture::Records() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->records;
}

bool LogCapture::Contains(framework::LogLevel level, std::string_view text) const {
  std::lock_guard lock(sink_->mutex);
  return std::any_of(sink_->records.begin(), sink_->records.end(), [&](const Record& record) {
    return record.level == level && record.message.find(text) != std::string::npos;
  });
}

std::size_t LogCapture::Count(framework::LogLevel level) const {
  std::lock_guard lock(sink_->mutex);
  return static_cast<std::size_t>(std::count_if(sink_->records.begin(), sink_->records.end(),
                                                [&](const Record& record) { return record.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->records.clear();
}

}  // namespace test_support
