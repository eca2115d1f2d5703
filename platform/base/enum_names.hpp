#pragma once

#include <charconv>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace base {

// The names of an enumeration's values, for conversions from text. Specialise
// for each enumeration that is parsed:
//   template <> struct EnumNames<Color> {
//     static constexpr std::pair<std::string_view, Color> kValues[] = {{"Red", Color::Red}, ...};
//   };
template <class E>
struct EnumNames;

// The value of E named by TEXT: an exact-case name, names separated by commas
// (their values combined bitwise, as flags are), or a decimal number. Raises
// std::invalid_argument naming the piece that is not a value of E.
template <class E>
E ParseEnum(std::string_view text) {
  static_assert(std::is_enum_v<E>);
  using Underlying = std::underlying_type_t<E>;
  const auto trim = [](std::string_view piece) {
    while (!piece.empty() && (piece.front() == ' ' || (piece.front() >= '\t' && piece.front() <= '\r'))) {
      piece.remove_prefix(1);
    }
    while (!piece.empty() && (piece.back() == ' ' || (piece.back() >= '\t' && piece.back() <= '\r'))) {
      piece.remove_suffix(1);
    }
    return piece;
  };
  const std::string_view whole = trim(text);
  Underlying number{};
  const char* end = whole.data() + whole.size();
  const char* start = whole.data() + (whole.size() > 1 && whole.front() == '+' ? 1 : 0);
  if (!whole.empty()) {
    const auto result = std::from_chars(start, end, number);
    if (result.ec == std::errc() && result.ptr == end) {
      return static_cast<E>(number);
    }
  }
  Underlying combined{};
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    const std::string_view piece =
        trim(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    bool found = false;
    for (const auto& [name, value] : EnumNames<E>::kValues) {
      if (name == piece) {
        combined = static_cast<Underlying>(combined | static_cast<Underlying>(value));
        found = true;
        break;
      }
    }
    if (!found) {
      throw std::invalid_argument("\"" + std::string(piece) + "\" is not a value of the enumeration");
    }
    if (comma == std::string_view::npos) {
      return static_cast<E>(combined);
    }
    at = comma + 1;
  }
}

}  // namespace base
