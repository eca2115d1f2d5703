/*
 * Picks the status code and the content range out of HTTP reply header lines, fed one at a time to
 * ReplyHeaders::Add. A status line starts the record afresh, so when one transfer brings several
 * replies, as with a redirect, the last one counts. The parsers return none for malformed text and
 * do not throw.
 */
#include "platform/framework/http_reply_headers.hpp"

#include <charconv>

namespace framework {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsSpace(text.front()) || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (IsSpace(text.back()) || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Digits only, no sign, no overflow.
std::optional<std::uint64_t> Number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  for (const char c : text) {
    if (!IsDigit(c)) {
      return std::nullopt;
    }
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 18446744073709551616, one above the 64-bit maximum, is all digits but ends here as out of
  // range.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<int> ParseStatusLine(std::string_view line) {
  line = Trim(line);
  constexpr std::string_view kPrefix = "HTTP/";
  if (!line.starts_with(kPrefix)) {
    return std::nullopt;
  }
  line.remove_prefix(kPrefix.size());
  // "HTTP/1.1 206 Partial Content" splits into version "1.1" and code "206". In "HTTP/2 200" no
  // second space follows, and the code runs to the end of the line.
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view version = line.substr(0, space);
  if (version.empty() || !IsDigit(version.front())) {
    return std::nullopt;
  }
  std::string_view rest = line.substr(space + 1);
  const std::size_t code_end = rest.find(' ');
  const std::string_view code = rest.substr(0, code_end);
  if (code.size() != 3) {
    return std::nullopt;
  }
  const auto value = Number(code);
  // Three digits cap the value at 999, and this refuses codes such as 099.
  if (!value || *value < 100) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
  value = Trim(value);
  constexpr std::string_view kUnit = "bytes";
  // The size test comes first so that the character after the unit exists. It must be a space or
  // tab, which refuses "bytes=0-499".
  if (value.size() <= kUnit.size() || !EqualsIgnoringCase(value.substr(0, kUnit.size()), kUnit) ||
      !IsSpace(value[kUnit.size()])) {
    return std::nullopt;
  }
  value = Trim(value.substr(kUnit.size()));
  const std::size_t slash = value.find('/');
  const std::size_t dash = value.find('-');
  if (slash == std::string_view::npos || dash == std::string_view::npos || dash > slash) {
    return std::nullopt;
  }
  const auto first = Number(value.substr(0, dash));
  const auto last = Number(value.substr(dash + 1, slash - dash - 1));
  if (!first || !last || *first > *last) {
    return std::nullopt;
  }
  ContentRange range{*first, *last, std::nullopt};
  const std::string_view total = value.substr(slash + 1);
  // A "*" means the total is unknown; the range is still accepted, with total left empty.
  if (total != "*") {
    range.total = Number(total);
    // The last position is inclusive, so it must lie below the total: 0-499/500 passes, 0-500/500
    // does not.
    if (!range.total || *last >= *range.total) {
      return std::nullopt;
    }
  }
  return range;
}

void ReplyHeaders::Add(std::string_view line) {
  if (const auto status = ParseStatusLine(line)) {
    *this = ReplyHeaders();
    status_ = status;
    return;
  }
  const std::size_t colon = line.find(':');
  // Lines without a colon, such as the blank one that ends the headers, change nothing.
  if (colon == std::string_view::npos) {
    return;
  }
  if (EqualsIgnoringCase(Trim(line.substr(0, colon)), "Content-Range")) {
    // Set even when the value does not parse, which tells a malformed header from an absent one.
    has_content_range_ = true;
    range_ = ParseContentRange(line.substr(colon + 1));
  }
}

}  // namespace framework
