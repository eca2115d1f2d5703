#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace base {

// Byte arrays as the scripts see them (Lua strings on the script side).
using Bytes = std::vector<std::uint8_t>;
// An array shared read-only between threads; never modified once published.
using SharedBytes = std::shared_ptr<const Bytes>;
using ByteSpan = std::span<const std::uint8_t>;

}  // namespace base
