/*
 * Reads and writes the little-endian fields of the resource formats. The reader moves a cursor
 * through the bytes and checks that a field fits before touching it; the append functions produce
 * the layout that Unsigned and Text read back.
 */
#include "platform/framework/resource_bytes.hpp"

namespace framework {

// The bytes 0x34 0x12 read with size 2 give 0x1234. The size must not exceed 8, the width of the
// result. A failed read leaves the cursor in place.
std::uint64_t ResourceByteReader::Unsigned(std::size_t size) {
  if (Left() < size) {
    throw ResourceFormatError(std::string(what_) + " is cut short at byte " + std::to_string(at_));
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
  }
  at_ += size;
  return value;
}

std::string ResourceByteReader::Text() {
  const auto length = static_cast<std::size_t>(Unsigned(2));
  // The prefix is already consumed, so the reported position is where the text's bytes begin.
  if (Left() < length) {
    throw ResourceFormatError(std::string(what_) + " is cut short at byte " + std::to_string(at_));
  }
  std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
  at_ += length;
  return text;
}

void ResourceByteReader::Expect(std::string_view magic) {
  if (Left() < magic.size() ||
      std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), magic.size()) != magic) {
    throw ResourceFormatError(std::string(what_) + " does not start with \"" + std::string(magic) + "\"");
  }
  at_ += magic.size();
}

// Bits above the given size are dropped, so callers must check the range first, as AppendText
// does.
void AppendUnsigned(base::Bytes& out, std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void AppendText(base::Bytes& out, std::string_view text) {
  if (text.size() > 0xffff) {
    throw ResourceFormatError("text of " + std::to_string(text.size()) + " bytes is too long");
  }
  AppendUnsigned(out, text.size(), 2);
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace framework
