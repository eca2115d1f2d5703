#include "shell/byte_length_text.hpp"

#include <cmath>
#include <limits>

#include "platform/framework/text_format.hpp"

namespace Brem {

std::string ByteLengthText(std::int64_t byteLength, ByteLengthUnits units) {
  constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (byteLength < 1024) {
    return framework::Format("{0} Bytes", byteLength);
  }
  const int last = units == ByteLengthUnits::UpToGB ? 2 : 5;
  int unit = 0;
  float scale = 1.0f / 1024.0f;
  // Each step up needs 1024 times the count of the one below.
  while (unit < last && byteLength >= (std::int64_t{1} << (10 * (unit + 2)))) {
    ++unit;
    scale /= 1024.0f;
  }
  return framework::Format("{0:F2} {1}", static_cast<float>(byteLength) * scale, kUnits[unit]);
}

float ProgressFraction(std::int64_t current, std::int64_t total) {
  if (total <= 0) {
    return 1.0f;
  }
  return static_cast<float>(current) / static_cast<float>(total);
}

std::int32_t TruncatedSpeed(float bytesPerSecond) noexcept {
  // 2^31 is exact in single precision; the largest int32 is not.
  constexpr float kBeyondMax = 2147483648.0f;
  if (std::isnan(bytesPerSecond)) {
    return 0;
  }
  if (bytesPerSecond >= kBeyondMax) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (bytesPerSecond <= -kBeyondMax) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(bytesPerSecond);
}

}  // namespace Brem
