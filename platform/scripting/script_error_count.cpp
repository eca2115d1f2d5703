/*
 * Keeps one process-wide atomic count of script errors, which any thread may raise or read.
 */
#include "platform/scripting/script_error_count.hpp"

#include <atomic>

namespace scripting {

namespace {
std::atomic<std::int64_t> script_errors{0};
}  // namespace

std::int64_t ScriptErrorCount() noexcept {
  return script_errors.load();
}

void CountScriptError() noexcept {
  ++script_errors;
}

}  // namespace scripting
