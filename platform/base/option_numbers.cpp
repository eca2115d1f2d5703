/*
 * Parses option values with std::from_chars, which ignores the locale, and accepts a value only
 * when the whole text is used up.
 */
#include "platform/base/option_numbers.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace base {

std::int64_t WholeNumber(const std::string& option, const std::string& text, std::int64_t lowest,
                         const char* kind) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses "12x", where parsing stops at the x; " 5" and "+5" fail at once, as
  // from_chars skips neither spaces nor a plus.
  if (error != std::errc() || end != text.data() + text.size() || value < lowest) {
    throw std::invalid_argument(option + " needs a " + kind + " whole number, not \"" + text + "\"");
  }
  return value;
}

std::int64_t PositiveInteger(const std::string& option, const std::string& text) {
  return WholeNumber(option, text, 1, "positive");
}

double PositiveNumber(const std::string& option, const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan"; NaN would pass the value <= 0 test, so isfinite must
  // refuse both.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
    throw std::invalid_argument(option + " needs a positive number, not \"" + text + "\"");
  }
  return value;
}

}  // namespace base
