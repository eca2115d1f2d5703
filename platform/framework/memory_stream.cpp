#include "platform/framework/memory_stream.hpp"

#include <algorithm>
#include <cstring>

namespace framework {

void MemoryStream::Write(base::ByteSpan data) {
  if (data.empty()) {
    return;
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
