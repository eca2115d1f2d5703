#include "platform/base/unicode_text.hpp"

#include "platform/base/text_encoding.hpp"

namespace base {

namespace {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

void PushUnit(Bytes& out, char32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

Bytes Utf16LeBytes(std::string_view utf8) {
  Bytes out;
  out.reserve(utf8.size() * 2);
  for (std::size_t i = 0; i < utf8.size();) {
    const DecodedCodePoint decoded = DecodeUtf8At(utf8, i);
    i += decoded.length;
    if (decoded.code_point >= 0x10000) {
      const char32_t value = decoded.code_point - 0x10000;
      PushUnit(out, 0xD800 + (value >> 10));
      PushUnit(out, 0xDC00 + (value & 0x3FF));
    } else {
      PushUnit(out, decoded.code_point);
    }
  }
  return out;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const DecodedCodePoint decoded = DecodeUtf8At(text, begin);
    if (!IsWhiteSpace(decoded.code_point)) {
      break;
    }
    begin += decoded.length;
  }
  // Scan forward to find where the trailing run of white space starts.
  std::size_t end = begin;
  std::size_t at = begin;
  while (at < text.size()) {
    const DecodedCodePoint decoded = DecodeUtf8At(text, at);
    at += decoded.length;
    if (!IsWhiteSpace(decoded.code_point)) {
      end = at;
    }
  }
  return text.substr(begin, end - begin);
}

}  // namespace base
