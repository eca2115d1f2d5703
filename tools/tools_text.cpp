#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/log.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  return length < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer));
}

// Script patterns are Unicode-aware (\d, \w and classes by property). The
// subject may hold invalid UTF-8, which then never matches inside a bad
// sequence; the pattern itself must be valid. \C is refused: one code unit
// of a UTF-8 character leaves the matcher inside it, which is undefined.
Code Compile(std::string_view pattern, std::uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C | options, &error, &offset, nullptr);
  if (code == nullptr) {
    throw std::invalid_argument("Match: bad pattern at offset " + std::to_string(offset) + ": " +
                                ErrorText(error));
  }
  return Code(code);
}

std::uint32_t Info(const pcre2_code* code, std::uint32_t what) {
  std::uint32_t value = 0;
  pcre2_pattern_info(code, what, &value);
  return value;
}

// Group numbers in the scripts' order: every unnamed group first, then the
// named ones, each kind in order of appearance.
std::vector<std::uint32_t> ScriptGroupOrder(const pcre2_code* code) {
  const std::uint32_t groups = Info(code, PCRE2_INFO_CAPTURECOUNT);
  std::vector<bool> named(groups + 1, false);
  const std::uint32_t names = Info(code, PCRE2_INFO_NAMECOUNT);
  const std::uint32_t entrySize = Info(code, PCRE2_INFO_NAMEENTRYSIZE);
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
  for (std::uint32_t k = 0; k < names; ++k) {
    const PCRE2_SPTR entry = table + std::size_t{k} * entrySize;
    const std::uint32_t number = (std::uint32_t{entry[0]} << 8) | entry[1];
    if (number <= groups) {
      named[number] = true;
    }
  }
  std::vector<std::uint32_t> order;
  order.reserve(groups);
  for (const bool wantNamed : {false, true}) {
    for (std::uint32_t number = 1; number <= groups; ++number) {
      if (named[number] == wantNamed) {
        order.push_back(number);
      }
    }
  }
  return order;
}

// Matches SUBJECT from its start; false for no match, raises for any other
// failure (the match or depth limit, or a subject that is not UTF-8 when the
// pattern asks for it to be checked).
bool Run(const pcre2_code* code, std::string_view subject, pcre2_match_data* data, bool invalidUtfIsNoMatch) {
  const int rc =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
  if (rc >= 0) {
    return true;
  }
  if (rc == PCRE2_ERROR_NOMATCH ||
      (invalidUtfIsNoMatch && rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21)) {
    return false;
  }
  throw std::runtime_error("Match: " + ErrorText(rc));
}

}  // namespace

bool Tools::IsNumber(const std::optional<std::string_view>& str) {
  if (!str || str->empty()) {
    framework::Log::Warning("传入的值为空！请检查");
    return false;
  }
  static const Code digits = Compile("^\\d*$", 0);
  const MatchData data(pcre2_match_data_create_from_pattern(digits.get(), nullptr));
  return Run(digits.get(), *str, data.get(), true);
}

std::optional<std::vector<std::optional<std::string>>> Tools::Match(std::string_view find,
                                                                    std::string_view pattern) {
  const Code code = Compile(pattern, PCRE2_MATCH_INVALID_UTF);
  const std::vector<std::uint32_t> order = ScriptGroupOrder(code.get());
  if (order.empty()) {
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> groups(order.size());
  const MatchData data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (data == nullptr) {
    throw std::bad_alloc();
  }
  if (!Run(code.get(), find, data.get(), false)) {
    return groups;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::uint32_t number = order[k];
    if (number >= pairs || ovector[2 * number] == PCRE2_UNSET ||
        ovector[2 * number] >= ovector[2 * number + 1]) {
      break;
    }
    groups[k] = std::string(find.substr(ovector[2 * number], ovector[2 * number + 1] - ovector[2 * number]));
  }
  return groups;
}

}  // namespace Brem
