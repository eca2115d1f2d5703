#pragma once

#include <string>

#include "platform/base/bytes.hpp"

namespace base {

enum class HexCase { Upper, Lower };

// Two digits per byte, no separators.
std::string ToHex(ByteSpan bytes, HexCase letter_case);

// The value of one hexadecimal digit of either case, or -1.
int HexDigitValue(char c) noexcept;

}  // namespace base
