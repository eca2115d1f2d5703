/*
 * Decodes UTF-8 strictly, one code point at a time, and converts between text and bytes.
 * AsciiBytes walks its text with DecodeUtf8At, while the other conversions work byte by byte.
 */
#include "platform/base/text_encoding.hpp"

#include <algorithm>

namespace base {

DecodedCodePoint DecodeUtf8At(std::string_view text, std::size_t at) noexcept {
  // The first byte is read before any length check, so at must be less than text.size().
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;  // bounds of the second byte (rejects overlong forms and surrogates)
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to the replacement.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {kReplacementCharacter, 1};
  }
  if (at + length > text.size()) {
    return {kReplacementCharacter, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(k);
    const unsigned char min = k == 1 ? low : 0x80;
    const unsigned char max = k == 1 ? high : 0xBF;
    if (next < min || next > max) {
      // Only the lead byte is consumed, so decoding resumes at the very next byte, which may start
      // a valid character.
      return {kReplacementCharacter, 1};
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length};
}

Bytes AsciiBytes(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedCodePoint decoded = DecodeUtf8At(text, i);
    // One '?' stands for a whole non-ASCII character: C3 A9 gives one here, but two in AsciiText.
    out.push_back(decoded.code_point < 0x80 ? static_cast<std::uint8_t>(decoded.code_point) : '?');
    i += decoded.length;
  }
  return out;
}

std::string AsciiText(ByteSpan bytes) {
  std::string out(bytes.size(), '?');
  std::transform(bytes.begin(), bytes.end(), out.begin(),
                 [](std::uint8_t b) { return b < 0x80 ? static_cast<char>(b) : '?'; });
  return out;
}

bool IsAscii(std::string_view text) noexcept {
  // char may be signed, and without the cast bytes from 0x80 up would compare as negative and
  // pass.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

Bytes StringBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string BytesString(ByteSpan bytes) {
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace base
