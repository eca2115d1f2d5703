#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/log.hpp"

namespace test_support {

// Captures the framework log through a framework::CaptureSink, every level,
// for the life of the guard; the level in force before comes back when it
// goes.
class LogCapture {
 public:
  using Record = framework::CaptureSink::Record;

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Record> Records() const { return sink_->Records(); }
  // True when some record of the level contains the text.
  bool Contains(framework::LogLevel level, std::string_view text) const;
  std::size_t Count(framework::LogLevel level) const;
  void Clear() { sink_->Clear(); }

 private:
  std::shared_ptr<framework::CaptureSink> sink_;
  framework::LogLevel previous_level_;
};

}  // namespace test_support
