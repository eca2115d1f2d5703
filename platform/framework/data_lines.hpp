#pragma once

#include <cstddef>
#include <string_view>

namespace framework {

// Walks the lines of a tab-separated data text (configs, data tables): "\r\n"
// or "\n" line ends, empty lines and lines starting with '#' skipped. Calls
// visit(line, line_number) for each other line and stops at the first call
// that returns false; returns whether every line was accepted.
template <class Visit>
bool ForEachDataLine(std::string_view text, Visit&& visit) {
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (!visit(line, line_number)) {
      return false;
    }
  }
  return true;
}

}  // namespace framework
