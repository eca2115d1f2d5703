/*
 * Backs the header's templates with the two helpers that do not depend on a template type.
 */
#include "tools/tools.hpp"

namespace Brem {

void Tools::LogUnsupportedArrayType(std::string_view category) {
  framework::Log::Error(
      framework::Format("Unsupport Type {0} in StrBytesToArray(), You can custom this.", category));
}

// The views point into TEXT, which must outlive them. "a::b" gives "a", "" and "b"; empty text
// gives one empty piece, so the result is never empty.
std::vector<std::string_view> Tools::SplitKeepingEmpty(std::string_view text, char delimiter) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t next = text.find(delimiter, at);
    if (next == std::string_view::npos) {
      parts.push_back(text.substr(at));
      return parts;
    }
    parts.push_back(text.substr(at, next - at));
    at = next + 1;
  }
}

}  // namespace Brem
