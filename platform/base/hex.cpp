/*
 * Converts bytes to hexadecimal text and a hexadecimal digit to its number, keeping no state
 * between calls.
 */
#include "platform/base/hex.hpp"

namespace base {

std::string ToHex(ByteSpan bytes, HexCase letter_case) {
  const char* digits = letter_case == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High four bits first: 0x3A in upper case gives '3', then 'A'.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace base
