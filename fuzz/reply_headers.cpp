// Reply headers come from any server: every line, status line and
// Content-Range parses without a crash, and a range that parses is one a
// download can trust (first <= last < total).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/framework/http_reply_headers.hpp"

namespace {

void CheckRange(const std::optional<framework::ContentRange>& range) {
  if (range && (range->first > range->last || (range->total && range->last >= *range->total))) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  framework::ReplyHeaders headers;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start + 1);
    headers.Add(line);
    CheckRange(headers.Range());
    if (const auto status = headers.Status(); status && (*status < 100 || *status > 999)) {
      __builtin_trap();
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  framework::ParseStatusLine(text);
  CheckRange(framework::ParseContentRange(text));
  return 0;
}
