#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/framework/resource_formats.hpp"

namespace framework {

// Little-endian fields of the version list and pack formats. The reader
// throws ResourceFormatError naming WHAT when a field runs past the end.
class ResourceByteReader {
 public:
  ResourceByteReader(base::ByteSpan bytes, std::string_view what) : bytes_(bytes), what_(what) {}

  std::uint64_t Unsigned(std::size_t size);
  std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Unsigned(4))); }
  std::string Text();  // u16 length, then the bytes
  void Expect(std::string_view magic);
  std::size_t Offset() const noexcept { return at_; }
  std::size_t Left() const noexcept { return bytes_.size() - at_; }

 private:
  base::ByteSpan bytes_;
  std::string_view what_;
  std::size_t at_ = 0;
};

void AppendUnsigned(base::Bytes& out, std::uint64_t value, std::size_t size);
// Throws ResourceFormatError for a text longer than 65535 bytes.
void AppendText(base::Bytes& out, std::string_view text);

}  // namespace framework
