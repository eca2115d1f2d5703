#pragma once

// Decoders log what they refuse; a fuzzer feeding them millions of damaged
// inputs would drown its own output in those records.
#include <memory>
#include <string_view>

#include "platform/framework/log.hpp"

namespace fuzz {

class DiscardSink final : public framework::LogSink {
 public:
  void Write(framework::LogLevel, std::string_view) override {}
};

// Sends the log nowhere from the first call on; later calls do nothing.
inline void DiscardLog() {
  static const bool discarding = [] {
    framework::Log::AddSink(std::make_shared<DiscardSink>());
    return true;
  }();
  (void)discarding;
}

}  // namespace fuzz
