#pragma once

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/enum_names.hpp"

namespace base {

// The standard conversion of a piece of text to a value: integers and
// floating-point numbers in invariant decimal form (white space around them
// allowed, a leading "+" accepted), "True"/"False" in any case, text as it
// stands, enumerations by name or number. Raises std::invalid_argument when
// the text does not convert, std::out_of_range when a number does not fit.
template <class T>
T FromText(std::string_view text);

namespace detail {

inline std::string_view TrimAsciiSpace(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && is_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

[[noreturn]] inline void Fail(std::string_view text, const char* type) {
  throw std::invalid_argument("\"" + std::string(text) + "\" is not a valid " + type);
}

template <class T>
T Number(std::string_view original, const char* type) {
  std::string_view text = TrimAsciiSpace(original);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
    text.remove_prefix(1);
  }
  T value{};
  std::from_chars_result result{};
  if constexpr (std::is_floating_point_v<T>) {
    result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  } else {
    result = std::from_chars(text.data(), text.data() + text.size(), value);
  }
  if (result.ec == std::errc::result_out_of_range) {
    throw std::out_of_range("\"" + std::string(original) + "\" is out of the range of " + type);
  }
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    Fail(original, type);
  }
  return value;
}

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace detail

template <class T>
T FromText(std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    const std::string_view trimmed = detail::TrimAsciiSpace(text);
    if (detail::EqualsIgnoringCase(trimmed, "true")) {
      return true;
    }
    if (detail::EqualsIgnoringCase(trimmed, "false")) {
      return false;
    }
    detail::Fail(text, "Boolean");
  } else if constexpr (std::is_enum_v<T>) {
    return ParseEnum<T>(text);
  } else if constexpr (std::is_floating_point_v<T>) {
    return detail::Number<T>(text, "floating-point number");
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char>) {
    return detail::Number<T>(text, "integer");
  } else {
    static_assert(std::is_same_v<T, void>, "FromText: no standard conversion from text to this type");
  }
}

}  // namespace base
