// URI escaping meets texts from scripts and servers: any text escapes and
// unescapes without a crash, and UTF-8 text comes back from its escaped form
// as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/web_utility.hpp"
#include "platform/base/text_encoding.hpp"

namespace {

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::DecodedCodePoint decoded = base::DecodeUtf8At(text, at);
    if (decoded.code_point == base::kReplacementCharacter && decoded.length == 1) {
      return false;
    }
    at += decoded.length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string escaped = Brem::WebUtility::EscapeString(text);
  const std::string unescaped = Brem::WebUtility::UnescapeString(escaped);
  if (IsUtf8(text) && unescaped != text) {
    __builtin_trap();
  }
  // The input read as escaped text, as a server's reply would be.
  Brem::WebUtility::UnescapeString(text);
  return 0;
}
