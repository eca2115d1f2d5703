#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

// Readers of outside JSON (files, downloads) parse through here. The library
// parses any depth, but copying, writing and comparing a value recurse once
// per level, so a file nested tens of thousands of levels deep would overflow
// the stack long after it was read.
inline constexpr int kJsonDepthLimit = 256;

// Text that is not JSON or is nested deeper than kJsonDepthLimit. The message
// gives the line and column only, never the text near them: the files may
// hold keys.
class JsonTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throw JsonTextError.
nlohmann::json ParseJson(std::string_view text);
nlohmann::ordered_json ParseOrderedJson(std::string_view text);

// The value as a 32-bit integer, or none when it is no integer or out of
// range. The library's own conversions and comparisons wrap (2^32 + 1 reads
// as 1, 2^64 - 1 compares as -1); this reads the number exactly.
std::optional<std::int32_t> JsonInt32(const nlohmann::json& value);
std::optional<std::int32_t> JsonInt32(const nlohmann::ordered_json& value);

}  // namespace base
