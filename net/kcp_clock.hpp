#pragma once

#include <chrono>
#include <cstdint>

namespace Brem {

// The KCP clock: monotonic milliseconds truncated to 32 bits. The engine
// compares its times wrap-safe and peers only echo them, so the wrap is
// harmless while a backward jump of a wall clock would stall retransmission.
inline std::uint32_t KcpClockMs() noexcept {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace Brem
