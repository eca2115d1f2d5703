/*
 * Carries JSON into Lua in two steps. JsonTableValue first copies the document into TableData,
 * which is plain C++ and may throw; PushTableData then builds the Lua table from that copy, where
 * Lua may raise. Converter::Push does the first step and leaves tables and strings in the Context
 * behind a placeholder, while other values go straight onto the stack.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/scripting/detail/convert_table.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/lua_headers.hpp"

namespace scripting::detail {

namespace {

// The outermost value has depth 0 and each container adds one. The limit also bounds the recursion
// of PushTableData, which follows the same nesting.
TableData::Value JsonValueAt(const nlohmann::ordered_json& json, int depth) {
  if (depth > kMaxTableDepth) {
    throw std::length_error("JSON nested deeper than " + std::to_string(kMaxTableDepth) + " levels");
  }
  switch (json.type()) {
    case nlohmann::ordered_json::value_t::boolean:
      return json.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
      return json.get<std::int64_t>();
    case nlohmann::ordered_json::value_t::number_unsigned: {
      const auto value = json.get<std::uint64_t>();
      // Lua integers are signed 64-bit; beyond them the number is a float.
      if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<double>(value);
      }
      return static_cast<std::int64_t>(value);
    }
    case nlohmann::ordered_json::value_t::number_float:
      return json.get<double>();
    case nlohmann::ordered_json::value_t::string:
      return json.get<std::string>();
    case nlohmann::ordered_json::value_t::object: {
      auto table = std::make_shared<TableData>();
      for (const auto& [key, member] : json.items()) {
        // A Lua table cannot hold nil, so a null member is left out and reads as nil anyway.
        if (!member.is_null()) {
          table->entries.emplace_back(key, JsonValueAt(member, depth + 1));
        }
      }
      return table;
    }
    case nlohmann::ordered_json::value_t::array: {
      auto table = std::make_shared<TableData>();
      std::int64_t index = 0;
      // Only a size hint for lua_createtable, which takes an int, hence the clamp. Nulls are
      // counted too.
      table->array_size = static_cast<int>(std::min<std::size_t>(json.size(), INT32_MAX));
      for (const auto& element : json) {
        // Counts nulls as well, so later elements keep their positions: [10, null, 30] gives the
        // entries 1 = 10 and 3 = 30.
        ++index;
        if (!element.is_null()) {
          table->entries.emplace_back(index, JsonValueAt(element, depth + 1));
        }
      }
      return table;
    }
    default:
      return std::monostate{};
  }
}

// Only values without destructors live here: Lua may raise out of it.
void PushTableValue(lua_State* L, const TableData::Value& value) {
  if (const auto* flag = std::get_if<bool>(&value)) {
    lua_pushboolean(L, *flag ? 1 : 0);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    lua_pushinteger(L, *integer);
  } else if (const auto* number = std::get_if<double>(&value)) {
    lua_pushnumber(L, *number);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    lua_pushlstring(L, text->data(), text->size());
  } else if (const auto* table = std::get_if<std::shared_ptr<const TableData>>(&value)) {
    PushTableData(L, **table);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace

TableData::Value JsonTableValue(const nlohmann::ordered_json& json) {
  return JsonValueAt(json, 0);
}

// The placeholder fixes the table's place on the stack, and the Context shares ownership of the
// data until the table is built.
void StageTable(lua_State* L, Context& context, std::shared_ptr<const TableData> table) {
  Staged& staged = context.Stage(PushPlaceholder(L));
  staged.kind = Staged::Kind::Table;
  staged.strong = std::const_pointer_cast<TableData>(std::move(table));
}

void PushTableData(lua_State* L, const TableData& table) {
  // Three slots hold the table, a key and a value. Each nested table comes through here again and
  // reserves its own.
  luaL_checkstack(L, 3, "table nested too deeply");
  const int entries = static_cast<int>(std::min<std::size_t>(table.entries.size(), INT32_MAX));
  lua_createtable(L, table.array_size, table.array_size > 0 ? 0 : entries);
  for (const auto& [key, value] : table.entries) {
    PushTableValue(L, key);
    PushTableValue(L, value);
    // Pops the key and value, leaving the table on top for the next round.
    lua_rawset(L, -3);
  }
}

void Converter<nlohmann::ordered_json>::Push(lua_State* L, Context& context, const nlohmann::ordered_json& json) {
  TableData::Value value;
  // Any failure, a failed allocation included, turns the whole document into nil, not just the
  // part that is too deep.
  try {
    value = JsonTableValue(json);
  } catch (...) {
    // A push never raises; JSON past the nesting limit arrives as nil.
    PushNil(L);
    return;
  }
  if (auto* table = std::get_if<std::shared_ptr<const TableData>>(&value)) {
    StageTable(L, context, std::move(*table));
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    // Creating a Lua string may raise, which could skip the destructor of `value`, so the text is
    // staged as a copy.
    context.Stage(PushPlaceholder(L)).text = *text;
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    PushBoolean(L, *flag);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    PushInteger(L, *integer);
  } else if (const auto* number = std::get_if<double>(&value)) {
    PushNumber(L, *number);
  } else {
    PushNil(L);
  }
}

}  // namespace scripting::detail
