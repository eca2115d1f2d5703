/*
 * Converts text to and from percent-encoded form, working on bytes rather than characters.
 * Escaping is a single pass, while unescaping first gathers each run of adjacent escapes, because
 * one UTF-8 character may be spread over several of them. The functions share no state.
 */
#include "net/web_utility.hpp"

#include <vector>

#include "platform/base/hex.hpp"
#include "platform/base/text_encoding.hpp"

namespace Brem {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The byte of a "%XX" escape at text[at], or -1.
int EscapedByte(std::string_view text, std::size_t at) {
  // Three characters must remain, so "%4" at the end of the text is no escape. "%4A" gives 4 * 16
  // + 10 = 74.
  if (at + 3 > text.size() || text[at] != '%') {
    return -1;
  }
  const int high = base::HexDigitValue(text[at + 1]);
  const int low = base::HexDigitValue(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

std::string WebUtility::EscapeString(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0x0F]);
    }
  }
  return out;
}

std::string WebUtility::UnescapeString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (EscapedByte(text, at) < 0) {
      out.push_back(text[at++]);
      continue;
    }
    // Decode a run of escapes, then keep only the bytes that form UTF-8.
    std::string run;
    // origins[i] is where the escape that gave run[i] starts, so a rejected byte goes back as it
    // was spelled, digit case included.
    std::vector<std::size_t> origins;
    while (at < text.size()) {
      const int byte = EscapedByte(text, at);
      if (byte < 0) {
        break;
      }
      run.push_back(static_cast<char>(byte));
      origins.push_back(at);
      at += 3;
    }
    for (std::size_t i = 0; i < run.size();) {
      const base::DecodedCodePoint decoded = base::DecodeUtf8At(run, i);
      // A validly escaped U+FFFD also decodes to the replacement character, but with length 3; the
      // length test tells it from a bad byte.
      const bool malformed = decoded.code_point == base::kReplacementCharacter && decoded.length == 1 &&
                             static_cast<unsigned char>(run[i]) >= 0x80;
      if (malformed) {
        out.append(text.substr(origins[i], 3));
      } else {
        out.append(run, i, decoded.length);
      }
      i += decoded.length;
    }
  }
  return out;
}

}  // namespace Brem
