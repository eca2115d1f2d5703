#include "platform/framework/memory_stream.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace framework {

namespace {

void CheckWithinLimit(std::size_t value, const char* what) {
  if (value > MemoryStream::kMaxLength) {
    throw std::length_error(std::string("memory stream ") + what + " " + std::to_string(value) + " is above " +
                            std::to_string(MemoryStream::kMaxLength));
  }
}

}  // namespace

MemoryStream::MemoryStream(std::size_t capacity) {
  CheckWithinLimit(capacity, "capacity");
  bytes_.reserve(capacity);
}

void MemoryStream::SetPosition(std::size_t position) {
  CheckWithinLimit(position, "position");
  position_ = position;
}

void MemoryStream::SetLength(std::size_t length) {
  CheckWithinLimit(length, "length");
  bytes_.resize(length);
}

void MemoryStream::Write(base::ByteSpan data) {
  if (data.empty()) {
    return;
  }
  // The position is at most kMaxLength, so this sum cannot wrap.
  if (data.size() > kMaxLength - position_) {
    throw std::length_error("memory stream write of " + std::to_string(data.size()) + " bytes at " +
                            std::to_string(position_) + " would pass " + std::to_string(kMaxLength));
  }
  const std::size_t end = position_ + data.size();
  if (end > bytes_.size()) {
    bytes_.resize(end);
  }
  std::memcpy(bytes_.data() + position_, data.data(), data.size());
  position_ = end;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> out) noexcept {
  const base::ByteSpan rest = Remaining();
  const std::size_t count = std::min(out.size(), rest.size());
  if (count > 0) {
    std::memcpy(out.data(), rest.data(), count);
  }
  position_ += count;
  return count;
}

}  // namespace framework
