#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/text_encoding.hpp"
#include "platform/base/unicode_text.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

// A non-zero component and its unit word; zero leaves nothing.
std::string Part(std::int64_t value, std::string_view unit) {
  return value == 0 ? std::string() : std::to_string(value) + std::string(unit);
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// One UTF-16 code unit's worth of UTF-8: a single valid character of the
// Basic Multilingual Plane.
bool IsOneBmpCharacter(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  const base::DecodedCodePoint decoded = base::DecodeUtf8At(text, 0);
  const bool malformed = decoded.code_point == base::kReplacementCharacter && decoded.length == 1;
  return !malformed && decoded.length == text.size() && decoded.code_point <= 0xFFFF;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

std::string Trimmed(std::string_view text) {
  return std::string(base::TrimWhiteSpace(text));
}

}  // namespace

std::string Tools::HumanizeTimeString(std::int32_t seconds) {
  const std::int64_t total = seconds;
  return Part(total / 86400, "天") + Part(total / 3600 % 24, "小时") + Part(total / 60 % 60, "分钟") +
         Part(total % 60, "秒");
}

std::string Tools::HumanizeNumber(std::int32_t number) {
  struct Step {
    std::int32_t above;
    std::int32_t divisor;
    std::string_view unit;
  };
  static constexpr Step kSteps[] = {{100000000, 100000000, "亿"},
                                    {10000000, 10000000, "千万"},
                                    {1000000, 1000000, "百万"},
                                    {10000, 10000, "万"}};
  for (const Step& step : kSteps) {
    if (number > step.above) {
      return std::to_string(number / step.divisor) + std::string(step.unit);
    }
  }
  return std::to_string(number);
}

std::string Tools::NumberFormatTo3(std::int64_t num, std::string_view sp) {
  // The magnitude as unsigned, so the smallest 64-bit value has one too.
  const std::uint64_t magnitude =
      num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
  if (magnitude == 0) {
    return {};
  }
  const std::string digits = std::to_string(magnitude);
  std::string out = num < 0 ? "-" : "";
  if (sp == ",") {
    for (std::size_t k = 0; k < digits.size(); ++k) {
      if (k > 0 && (digits.size() - k) % 3 == 0) {
        out += ',';
      }
      out += digits[k];
    }
    return out;
  }
  if (digits.size() > 3) {
    out.append(digits, 0, digits.size() - 3).append(sp).append(digits, digits.size() - 3);
  } else {
    out += digits;
  }
  return out;
}

std::string Tools::ToTitleCase(std::string_view word) {
  if (word.empty()) {
    throw std::invalid_argument("ToTitleCase: the word is empty");
  }
  std::string out(word);
  out[0] = AsciiUpper(out[0]);
  for (std::size_t k = 1; k < out.size(); ++k) {
    out[k] = AsciiLower(out[k]);
  }
  return out;
}

std::string Tools::ToSentenceCase(std::string_view str) {
  if (str.empty()) {
    throw std::invalid_argument("ToSentenceCase: the text is empty");
  }
  std::string first(str);
  first[0] = AsciiLower(first[0]);
  std::string out;
  out.reserve(first.size() + first.size() / 2);
  for (std::size_t k = 0; k < first.size(); ++k) {
    const char c = first[k];
    if (c >= 'a' && c <= 'z' && k + 1 < first.size() && first[k + 1] >= 'A' && first[k + 1] <= 'Z') {
      out += c;
      out += '_';
      out += AsciiLower(first[k + 1]);
      ++k;
    } else {
      out += c;
    }
  }
  return out;
}

bool Tools::IsContains(const std::optional<std::string_view>& numberStr, std::string_view testValue,
                       std::string_view sp) {
  if (!IsOneBmpCharacter(sp)) {
    throw std::invalid_argument("IsContains: the separator must be one character");
  }
  if (!numberStr || numberStr->empty()) {
    return false;
  }
  // A whole UTF-8 character only matches at a character boundary of valid text.
  for (std::size_t at = 0;;) {
    const std::size_t found = numberStr->find(sp, at);
    if (numberStr->substr(at, found == std::string_view::npos ? found : found - at) == testValue) {
      return true;
    }
    if (found == std::string_view::npos) {
      return false;
    }
    at = found + sp.size();
  }
}

std::string Tools::FormatToAssetUrl(std::string_view filePath) {
  std::string path = ReplaceAll(filePath, "\\", "/");
  path = Trimmed(ReplaceAll(path, "//", "/"));
  path = Trimmed(ReplaceAll(path, "///", "/"));
  return Trimmed(ReplaceAll(path, "\\\\", "/"));
}

}  // namespace Brem
