#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace framework {

// Fixed log-scale buckets of round trips, the same in every summary so a
// fleet's can be added up: bucket 0 holds round trips under 16 us, bucket i
// (1 to 20) those from 2^(i+3) us up to 2^(i+4) us, and the last bucket
// everything from 2^24 us (about 16.8 s) on.
inline constexpr std::size_t kRoundTripBuckets = 22;

constexpr std::size_t RoundTripBucket(std::int64_t microseconds) noexcept {
  if (microseconds < 16) {
    return 0;
  }
  const auto width = static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(microseconds)));
  return std::min(width - 4, kRoundTripBuckets - 1);
}

// The upper end of bucket I in milliseconds (the last has none: infinity).
constexpr double RoundTripBucketUpperMs(std::size_t bucket) noexcept {
  if (bucket + 1 >= kRoundTripBuckets) {
    return std::numeric_limits<double>::infinity();
  }
  return static_cast<double>(std::uint64_t{1} << (bucket + 4)) / 1000.0;
}

}  // namespace framework
