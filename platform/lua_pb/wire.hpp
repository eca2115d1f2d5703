#pragma once

// Reading the protobuf wire format from raw bytes: no allocation, no Lua.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lua_pb::wire {

enum WireType : std::uint32_t { kVarint = 0, kFixed64 = 1, kLength = 2, kStartGroup = 3, kEndGroup = 4, kFixed32 = 5 };

// Groups nest as deeply as messages may.
inline constexpr int kMaxDepth = 100;

// Reads a varint of at most ten bytes at P, advancing P; false when the bytes
// end first or the tenth byte continues (P is then left anywhere).
inline bool ReadVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) noexcept {
  const unsigned char* q = p;  // a local cursor stays in a register
  if (q < end && *q < 0x80) {
    value = *q;
    p = q + 1;
    return true;
  }
  std::uint64_t result = 0;
  for (int shift = 0; shift < 70 && q < end; shift += 7) {
    unsigned char byte = *q++;
    result |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      value = result;
      p = q;
      return true;
    }
  }
  return false;
}

inline bool ReadFixed(const unsigned char*& p, const unsigned char* end, std::size_t bytes,
                      std::uint64_t& value) noexcept {
  if (static_cast<std::size_t>(end - p) < bytes) {
    return false;
  }
  std::uint64_t result = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    result |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  }
  p += bytes;
  value = result;
  return true;
}

// A length prefix followed by that many bytes; the bytes are checked to be
// there before anything uses the length.
inline bool ReadLength(const unsigned char*& p, const unsigned char* end, const unsigned char*& begin,
                       std::size_t& size) noexcept {
  std::uint64_t length = 0;
  if (!ReadVarint(p, end, length) || length > static_cast<std::uint64_t>(end - p)) {
    return false;
  }
  begin = p;
  size = static_cast<std::size_t>(length);
  p += size;
  return true;
}

// Skips the value of a field of WIRE type whose tag was TAG; a group is
// skipped through its end tag, nesting at most DEPTH groups.
inline bool SkipValue(const unsigned char*& p, const unsigned char* end, std::uint64_t tag, int depth) noexcept {
  std::uint64_t ignored = 0;
  const unsigned char* begin = nullptr;
  std::size_t size = 0;
  switch (static_cast<std::uint32_t>(tag & 7)) {
    case kVarint: return ReadVarint(p, end, ignored);
    case kFixed64: return ReadFixed(p, end, 8, ignored);
    case kFixed32: return ReadFixed(p, end, 4, ignored);
    case kLength: return ReadLength(p, end, begin, size);
    case kStartGroup:
      if (depth <= 0) {
        return false;
      }
      for (;;) {
        std::uint64_t inner = 0;
        if (!ReadVarint(p, end, inner)) {
          return false;
        }
        if ((inner & 7) == kEndGroup) {
          return (inner >> 3) == (tag >> 3);
        }
        if (!SkipValue(p, end, inner, depth - 1)) {
          return false;
        }
      }
    default: return false;
  }
}

inline std::uint64_t ZigZag(std::int64_t value) noexcept {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
inline std::int64_t UnZigZag(std::uint64_t value) noexcept {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}
inline std::uint32_t ZigZag32(std::int32_t value) noexcept {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
inline std::int32_t UnZigZag32(std::uint32_t value) noexcept {
  return static_cast<std::int32_t>(value >> 1) ^ -static_cast<std::int32_t>(value & 1);
}

inline std::uint32_t FloatBits(float value) noexcept {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline float BitsFloat(std::uint32_t bits) noexcept {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
inline std::uint64_t DoubleBits(double value) noexcept {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double BitsDouble(std::uint64_t bits) noexcept {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace lua_pb::wire
