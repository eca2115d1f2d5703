#pragma once

// Native maps from text (std::map<std::string, T>) and JSON values of the
// JSON reader (nlohmann::ordered_json) reach Lua as fresh tables: a copy, not
// a handle. Map values are booleans, numbers, text, JSON values or maps of
// the same kinds; JSON objects become tables keyed by member name, arrays
// tables indexed from 1, null nil (a member that is null is absent). They are
// results only: scripts do not hand maps to native code.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scripting/detail/convert_fwd.hpp"

namespace scripting::detail {

// A table built natively and pushed once no native frame is live.
struct TableData {
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<const TableData>>;
  std::vector<std::pair<Value, Value>> entries;
  int array_size = 0;  // entries keyed 1..n, which Lua keeps in its array part
};

// Pushes a placeholder that becomes TABLE.
void StageTable(lua_State* L, Context& context, std::shared_ptr<const TableData> table);
// JSON as a table value; throws std::length_error past the binding's nesting
// limit (kMaxTableDepth).
TableData::Value JsonTableValue(const nlohmann::ordered_json& json);
inline constexpr int kMaxTableDepth = 200;
// Builds the table on the Lua stack (called while staged values are pushed).
void PushTableData(lua_State* L, const TableData& table);

template <class T>
TableData::Value TableValueOf(const T& value);

template <class T>
std::shared_ptr<const TableData> MapTable(const std::map<std::string, T>& map) {
  auto table = std::make_shared<TableData>();
  table->entries.reserve(map.size());
  for (const auto& [key, value] : map) {
    table->entries.emplace_back(key, TableValueOf(value));
  }
  return table;
}

template <class T>
struct IsTextMap : std::false_type {};
template <class T>
struct IsTextMap<std::map<std::string, T>> : std::true_type {};

template <class T>
TableData::Value TableValueOf(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
    // Before text: a JSON value converts to text implicitly.
    return JsonTableValue(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string>) {
    return std::string(value);
  } else if constexpr (IsTextMap<T>::value) {
    return MapTable(value);
  } else {
    static_assert(!sizeof(T*), "map values are booleans, numbers, text, JSON values or maps of these");
  }
}

template <class T>
struct Converter<std::map<std::string, T>> {
  static constexpr bool kNullable = false;
  static void Push(lua_State* L, Context& context, const std::map<std::string, T>& map) {
    std::shared_ptr<const TableData> table;
    try {
      table = MapTable(map);
    } catch (...) {
      // A push never raises: a map holding JSON past the nesting limit (or
      // one that does not fit in memory) arrives as nil.
      PushNil(L);
      return;
    }
    StageTable(L, context, std::move(table));
  }
  static std::string Name() { return "table"; }
};

template <>
struct Converter<nlohmann::ordered_json> {
  static constexpr bool kNullable = false;
  static void Push(lua_State* L, Context& context, const nlohmann::ordered_json& json);
  static std::string Name() { return "table"; }
};

template <class T>
struct IsBuiltin<std::map<std::string, T>> : std::true_type {};
template <>
struct IsBuiltin<nlohmann::ordered_json> : std::true_type {};

}  // namespace scripting::detail
