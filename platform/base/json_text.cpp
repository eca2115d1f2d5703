#include "platform/base/json_text.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace base {

namespace {

// "line L, column C" (both from 1) of the byte at OFFSET (from 0) of TEXT; the
// end of the text is the place right after its last byte.
std::string TextPlace(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto line_start = before.rfind('\n');
  const std::size_t column = 1 + offset - (line_start == std::string_view::npos ? 0 : line_start + 1);
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Thrown by the parser callback to stop at the first level too deep.
struct TooDeep {};

template <class Json>
Json Parse(std::string_view text) {
  const auto refuse_deep = [](int depth, nlohmann::json::parse_event_t event, Json& /*value*/) {
    // DEPTH counts the containers around the one that starts.
    const bool starts = event == nlohmann::json::parse_event_t::object_start ||
                        event == nlohmann::json::parse_event_t::array_start;
    if (starts && depth >= kJsonDepthLimit) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return Json::parse(text, refuse_deep);
  } catch (const TooDeep&) {
    throw JsonTextError("JSON nested deeper than " + std::to_string(kJsonDepthLimit) + " levels");
  } catch (const nlohmann::json::parse_error& error) {
    // The library's message quotes the text it last read; only the place is kept.
    throw JsonTextError("not valid JSON at " + TextPlace(text, error.byte == 0 ? 0 : error.byte - 1));
  } catch (const nlohmann::json::out_of_range&) {
    // A number too large for a double; the library's message quotes it.
    throw JsonTextError("a JSON number is out of range");
  }
}

template <class Json>
std::optional<std::int32_t> Int32Of(const Json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.template get<std::uint64_t>();
    return number <= static_cast<std::uint64_t>(kMax) ? std::optional(static_cast<std::int32_t>(number))
                                                      : std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto number = value.template get<std::int64_t>();
    return number >= kMin && number <= kMax ? std::optional(static_cast<std::int32_t>(number)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

nlohmann::json ParseJson(std::string_view text) {
  return Parse<nlohmann::json>(text);
}

nlohmann::ordered_json ParseOrderedJson(std::string_view text) {
  return Parse<nlohmann::ordered_json>(text);
}

std::optional<std::int32_t> JsonInt32(const nlohmann::json& value) {
  return Int32Of(value);
}

std::optional<std::int32_t> JsonInt32(const nlohmann::ordered_json& value) {
  return Int32Of(value);
}

}  // namespace base
