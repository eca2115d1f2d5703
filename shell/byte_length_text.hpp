#pragma once

#include <cstdint>
#include <string>

namespace Brem {

// How far up the size text of the resource updates goes.
enum class ByteLengthUnits { UpToGB, UpToEB };

// "{0} Bytes" below 1024 (and for negative counts), otherwise the count in
// the largest unit it reaches, divided in single precision and printed with
// two decimals ("1.00 KB").
std::string ByteLengthText(std::int64_t byteLength, ByteLengthUnits units);

// CURRENT / TOTAL in single precision; 1 for a total of 0 or less, where the
// quotient would be no number.
float ProgressFraction(std::int64_t current, std::int64_t total);

// A download speed in bytes per second, truncated to a 32-bit integer: speeds
// beyond its range give its nearest end, no number gives 0, where the bare
// cast is undefined.
std::int32_t TruncatedSpeed(float bytesPerSecond) noexcept;

}  // namespace Brem
