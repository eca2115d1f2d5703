#pragma once

#include <string_view>

#include "platform/base/bytes.hpp"

namespace base {

// UTF-16 little-endian bytes of UTF-8 text, without byte-order mark; a
// malformed byte becomes U+FFFD.
Bytes Utf16LeBytes(std::string_view utf8);

// TEXT without the Unicode white space at its two ends (ASCII controls tab to
// carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000).
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace base
