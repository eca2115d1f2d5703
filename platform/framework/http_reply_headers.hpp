#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace framework {

// The byte range of a 206 reply: "bytes FIRST-LAST/TOTAL", TOTAL "*" when the
// server does not say.
struct ContentRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::optional<std::uint64_t> total;
};

// The status code of a line "HTTP/x[.y] NNN [reason]", or none for anything
// else (a header line, a code outside 100..999, trailing junk in the code).
std::optional<int> ParseStatusLine(std::string_view line);

// The value of a Content-Range header, or none when it is malformed: other
// units, FIRST > LAST, LAST >= TOTAL, numbers that overflow 64 bits.
std::optional<ContentRange> ParseContentRange(std::string_view value);

// What a transfer keeps of its reply headers, line by line as they arrive.
// Each status line starts over, so the headers of a redirect or of a
// "100 Continue" never mix with those of the final reply.
class ReplyHeaders {
 public:
  void Add(std::string_view line);

  std::optional<int> Status() const noexcept { return status_; }
  bool HasContentRange() const noexcept { return has_content_range_; }
  // None when the header is absent or malformed (HasContentRange tells which).
  const std::optional<ContentRange>& Range() const noexcept { return range_; }

 private:
  std::optional<int> status_;
  bool has_content_range_ = false;
  std::optional<ContentRange> range_;
};

}  // namespace framework
