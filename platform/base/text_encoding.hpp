#pragma once

#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace base {

// ASCII encoding of UTF-8 text: one byte per character, "?" for every
// character outside ASCII (and for every byte of a malformed sequence).
Bytes AsciiBytes(std::string_view text);
// ASCII decoding: each byte of 0x80 or above reads as "?".
std::string AsciiText(ByteSpan bytes);
bool IsAscii(std::string_view text) noexcept;

// One step of strict UTF-8 decoding at text[at]: the code point and the bytes
// it took. A malformed or truncated sequence yields U+FFFD for its first byte.
struct DecodedCodePoint {
  char32_t code_point;
  std::size_t length;
};
DecodedCodePoint DecodeUtf8At(std::string_view text, std::size_t at) noexcept;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The bytes of a string as they stand (UTF-8 kept), and back.
Bytes StringBytes(std::string_view text);
std::string BytesString(ByteSpan bytes);

}  // namespace base
