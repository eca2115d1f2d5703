#pragma once

// Converters of text and bytes: Lua strings both, taken and given as they are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/scripting/detail/convert_fwd.hpp"

namespace scripting::detail {

inline std::string_view GetStringView(lua_State* L, int idx) {
  std::string_view text;
  if (!StringAt(L, idx, text)) {
    throw ArgError(WrongType(L, idx, "string"));
  }
  return text;
}

inline void StageText(lua_State* L, Context& context, std::string_view text) {
  context.Stage(PushPlaceholder(L)).text.assign(text);
}

template <>
struct Converter<std::string> {
  static constexpr bool kNullable = false;
  using Storage = std::string;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::String ? kExact : kNoMatch;
  }
  static std::string Get(lua_State* L, int idx) { return std::string(GetStringView(L, idx)); }
  static void Push(lua_State* L, Context& context, std::string value) {
    context.Stage(PushPlaceholder(L)).text = std::move(value);
  }
  static std::string Name() { return "string"; }
};

// A view into the Lua string, valid for the call.
template <>
struct Converter<std::string_view> {
  static constexpr bool kNullable = false;
  using Storage = std::string_view;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::String ? kExact : kNoMatch;
  }
  static std::string_view Get(lua_State* L, int idx) { return GetStringView(L, idx); }
  static void Push(lua_State* L, Context& context, std::string_view value) { StageText(L, context, value); }
  static std::string Name() { return "string"; }
};

template <>
struct Converter<const char*> {
  static void Push(lua_State* L, Context& context, const char* value) {
    if (value == nullptr) {
      PushNil(L);
    } else {
      StageText(L, context, value);
    }
  }
};

// Byte arrays are Lua strings, copied both ways.
template <>
struct Converter<base::Bytes> {
  static constexpr bool kNullable = false;
  using Storage = base::Bytes;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::String ? kExact : kNoMatch;
  }
  static Storage Get(lua_State* L, int idx) {
    std::string_view bytes = GetStringView(L, idx);
    return Storage(bytes.begin(), bytes.end());
  }
  static void Push(lua_State* L, Context& context, const Storage& value) {
    context.Stage(PushPlaceholder(L)).text.assign(value.begin(), value.end());
  }
  static std::string Name() { return "string"; }
};

}  // namespace scripting::detail
