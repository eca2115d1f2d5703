#pragma once

#include <string>
#include <string_view>

namespace Brem {

// URI data escaping (RFC 3986 percent-encoding of UTF-8 text).
class WebUtility {
 public:
  // Every byte outside the unreserved set (ASCII letters, digits, "-", ".",
  // "_", "~") becomes "%" and two upper-case hexadecimal digits.
  static std::string EscapeString(std::string_view text);
  // Valid "%" sequences that decode to well-formed UTF-8 become their bytes;
  // any other text, malformed escapes included, is kept as it stands.
  static std::string UnescapeString(std::string_view text);
};

}  // namespace Brem
