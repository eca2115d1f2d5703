/*
 * Reads values whose Lua type is not settled by the parameter type, and pushes them back. Score
 * ranks how well an argument fits, Get then turns it into the Storage used for the call, and Push
 * sends a native value the other way. The optional converter wraps the converter of its inner
 * type, while the others capture the Lua value, inspect its box or look up its class table. Where
 * nil is accepted, it becomes an empty native value instead of an error.
 */
#pragma once

// Converters of values that may be of any Lua type: optionals, held Lua
// values and tables, "object" parameters (std::any), native objects of any
// registered type, and type objects.

#include <any>
#include <optional>
#include <string>
#include <utility>

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/native_object.hpp"

namespace scripting::detail {

template <class T>
struct Converter<std::optional<T>> {
  static constexpr bool kNullable = true;
  using Storage = std::optional<T>;
  // nil or a missing argument scores 30 whatever T is; other values keep T's own score, so an
  // optional integer still scores 100 for an in-range Lua integer.
  static int Score(lua_State* L, int idx) noexcept {
    return IsNoneOrNil(L, idx) ? kNilAsNone : Converter<T>::Score(L, idx);
  }
  static Storage Get(lua_State* L, int idx) {
    if (IsNoneOrNil(L, idx)) {
      return std::nullopt;
    }
    auto storage = Converter<T>::Get(L, idx);
    // Storage is not always a T: for registered classes it is an ObjectArg, and Pass gives a
    // reference to the object inside. That object is copied into the optional, because it still
    // belongs to its present owner. Other storages are temporaries and can be moved from.
    if constexpr (requires { Converter<T>::Pass(storage); }) {
      return T(Converter<T>::Pass(storage));
    } else {
      return T(std::move(storage));
    }
  }
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value) {
    if (!value) {
      PushNil(L);
    } else {
      Pusher<T>::Push(L, context, *std::forward<U>(value), nullptr);
    }
  }
  static std::string Name() { return Converter<T>::Name() + " or nil"; }
};

template <>
struct Converter<LuaValue> {
  static constexpr bool kNullable = true;
  using Storage = LuaValue;
  // Matches whatever is there, but at 10, so an overload with an exact match (100) or a nil match
  // (30) outranks it.
  static int Score(lua_State*, int) noexcept { return kAnyValue; }
  static LuaValue Get(lua_State* L, int idx) { return LuaValue::Capture(L, idx); }
  static void Push(lua_State* L, Context& context, const LuaValue& value) { value.Push(L, context); }
  static std::string Name() { return "any value"; }
};

template <>
struct Converter<LuaTable> {
  static constexpr bool kNullable = true;
  using Storage = LuaTable;
  static int Score(lua_State* L, int idx) noexcept {
    if (IsNoneOrNil(L, idx)) {
      return kNilAsNone;
    }
    return TypeAt(L, idx) == StackType::Table ? kExact : kNoMatch;
  }
  static LuaTable Get(lua_State* L, int idx) {
    // nil and missing arguments pass this check and are captured as well, so native code must not
    // assume that a LuaTable it receives wraps a real table.
    if (!IsNoneOrNil(L, idx) && TypeAt(L, idx) != StackType::Table) {
      throw ArgError(WrongType(L, idx, "table"));
    }
    return LuaTable(LuaValue::Capture(L, idx));
  }
  static void Push(lua_State* L, Context& context, const LuaTable& value) { value.Value().Push(L, context); }
  static std::string Name() { return "table"; }
};

// An "object" parameter: nothing, booleans, integers (std::int64_t), numbers
// (double), strings, native objects as their shared or weak form, and any
// other Lua value as a LuaValue.
std::any GetAny(lua_State* L, int idx);
void PushAny(lua_State* L, Context& context, const std::any& value);

template <>
struct Converter<std::any> {
  static constexpr bool kNullable = true;
  using Storage = std::any;
  static int Score(lua_State*, int) noexcept { return kAnyValue; }
  static std::any Get(lua_State* L, int idx) { return GetAny(L, idx); }
  static void Push(lua_State* L, Context& context, const std::any& value) { PushAny(L, context, value); }
  static std::string Name() { return "any value"; }
};

// Any object of a registered type, with its exact type.
template <>
struct Converter<NativeObject> {
  static constexpr bool kNullable = false;
  using Storage = NativeObject;
  // nil has no special case here, unlike in the nullable converters: what counts is whether a box
  // is found.
  static int Score(lua_State* L, int idx) noexcept { return TestBox(L, idx) != nullptr ? kExact : kNoMatch; }
  static NativeObject Get(lua_State* L, int idx) {
    const Box* box = TestBox(L, idx);
    if (box == nullptr || box->type == nullptr) {
      throw ArgError(WrongType(L, idx, "native object"));
    }
    NativeObject native;
    native.type = box->type;
    // LiveObject gets the address of native.keep along with the box, so the pointer and whatever
    // keeps it usable travel together in the result.
    native.object = LiveObject(*box, &native.keep);
    return native;
  }
  static std::string Name() { return "native object"; }
};

// Type objects are class tables.
template <>
struct Converter<const TypeInfo*> {
  static constexpr bool kNullable = true;
  using Storage = const TypeInfo*;
  static int Score(lua_State* L, int idx) noexcept {
    if (IsNoneOrNil(L, idx)) {
      return kNilAsNone;
    }
    return TestClassTable(L, idx) != nullptr ? kExact : kNoMatch;
  }
  static const TypeInfo* Get(lua_State* L, int idx) {
    // nil becomes a null type pointer, so callees have to allow for it; a value that is neither
    // nil nor a class table raises ArgError.
    if (IsNoneOrNil(L, idx)) {
      return nullptr;
    }
    const TypeInfo* type = TestClassTable(L, idx);
    if (type == nullptr) {
      throw ArgError(WrongType(L, idx, "type"));
    }
    return type;
  }
  static void Push(lua_State* L, Context& context, const TypeInfo* type);
  static std::string Name() { return "type"; }
};

}  // namespace scripting::detail
