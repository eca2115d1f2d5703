#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/bytes.hpp"

namespace framework {

// A growable byte buffer with a read and write position, as the channel and
// its helper use for framing: writing past the end extends it, reading stops
// at its length. Capacity, position and length never pass kMaxLength (room for
// the largest packet network.maxPacketLength allows and its framing); asking
// for more throws std::length_error instead of a huge allocation.
class MemoryStream {
 public:
  static constexpr std::size_t kMaxLength = std::size_t{1} << 32;

  explicit MemoryStream(std::size_t capacity = 0);

  std::size_t Length() const noexcept { return bytes_.size(); }
  std::size_t Capacity() const noexcept { return bytes_.capacity(); }
  std::size_t Position() const noexcept { return position_; }
  // Positions past the end are allowed; the next write fills the gap with zeros.
  void SetPosition(std::size_t position);
  // Grows with zeros or cuts; the position is kept.
  void SetLength(std::size_t length);
  // Empty, position 0; the capacity stays.
  void Reset() noexcept {
    bytes_.clear();
    position_ = 0;
  }

  void Write(base::ByteSpan data);
  void WriteByte(std::uint8_t value) { Write(base::ByteSpan(&value, 1)); }
  // Copies up to out.size() bytes from the position; returns how many.
  std::size_t Read(std::span<std::uint8_t> out) noexcept;

  // The whole contents, from 0 to the length.
  base::ByteSpan Bytes() const noexcept { return bytes_; }
  std::span<std::uint8_t> MutableBytes() noexcept { return bytes_; }
  // The bytes from the position to the length.
  base::ByteSpan Remaining() const noexcept {
    return position_ < bytes_.size() ? base::ByteSpan(bytes_).subspan(position_) : base::ByteSpan();
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace framework
