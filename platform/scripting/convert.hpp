/*
 * Gives the binding's templates one interface per C++ type: Score rates how well a Lua value fits
 * without throwing, Get converts it or throws ArgError, and Push leaves one value on the stack.
 * Get repeats the type checks, so it does not depend on Score having run. Integers and
 * enumerations share FromLuaInteger and FromLuaFloat for both rating and reading, which keeps the
 * two in agreement about ranges. Pushes that would allocate a Lua string put nil in the slot and
 * stage the text in the Context, because a Lua memory error raised here would jump over live C++
 * destructors. The optional and time converters delegate to the converter of the type they wrap.
 */
#pragma once

// Converters of the values the binding handles itself: booleans, numbers,
// enumerations, text, bytes, optionals, held Lua values, std::any, times and
// type objects. Native classes, lists and callbacks have headers of their own.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "platform/base/bytes.hpp"
#include "platform/scripting/context.hpp"
#include "platform/scripting/convert_fwd.hpp"
#include "platform/scripting/lua_value.hpp"

namespace scripting::detail {

std::string WrongType(lua_State* L, int idx, std::string_view expected);

// The article is part of the name so that it fits after "is out of range for": std::int16_t gives
// "a 16-bit integer", std::uint32_t "an unsigned 32-bit integer".
template <std::integral I>
std::string IntegerName() {
  std::string name = std::is_signed_v<I> ? "a " : "an unsigned ";
  return name + std::to_string(sizeof(I) * 8) + "-bit integer";
}

// A Lua integer as I: in range, or (for 64-bit unsigned) the same 64 bits.
template <std::integral I>
std::optional<I> FromLuaInteger(lua_Integer value) noexcept {
  if constexpr (std::is_same_v<I, std::uint64_t>) {
    // Lua has no unsigned integers, so -1 is read as 2^64-1. This undoes the cast in Push, and
    // large values survive a round trip.
    return static_cast<I>(value);
  } else if (std::in_range<I>(value)) {
    return static_cast<I>(value);
  }
  return std::nullopt;
}

template <std::integral I>
std::optional<I> FromLuaFloat(lua_Number value) noexcept {
  // NaN and the infinities are refused here, as are fractions such as 2.5; 2.0 goes on to the
  // range check.
  if (!std::isfinite(value) || std::floor(value) != value) {
    return std::nullopt;
  }
  // [min, max + 1) as exact powers of two.
  constexpr double kUpper = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  // For std::int8_t the range is [-128, 128). For std::int64_t the maximum 2^63-1 already rounds
  // up to 2^63 as a double and adding 1 changes nothing, which is why the upper bound must stay
  // exclusive.
  constexpr double kLower = std::is_signed_v<I> ? -kUpper : 0.0;
  // Must come before the cast, since converting an out-of-range double to an integer is undefined
  // behaviour. A float -1.0 is refused even for std::uint64_t, although the integer -1 is
  // accepted.
  if (value < kLower || value >= kUpper) {
    return std::nullopt;
  }
  return static_cast<I>(value);
}

// Runs the real conversion, so the range takes part in choosing an overload: 300 does not match
// std::uint8_t but is exact for std::int32_t. 3.0 rates kIntegralFloat, and the string "3" does
// not match.
template <std::integral I>
int ScoreInteger(lua_State* L, int idx) noexcept {
  if (lua_isinteger(L, idx)) {
    return FromLuaInteger<I>(lua_tointeger(L, idx)) ? kExact : kNoMatch;
  }
  if (lua_type(L, idx) != LUA_TNUMBER) {
    return kNoMatch;
  }
  return FromLuaFloat<I>(lua_tonumber(L, idx)) ? kIntegralFloat : kNoMatch;
}

// The cases GetInteger leaves: floats, other types, out of range.
template <std::integral I>
[[gnu::noinline]] I GetIntegerSlow(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) {
    throw ArgError(WrongType(L, idx, "number"));
  }
  // Stays empty for a Lua integer, because GetInteger has already found it out of range. Calling
  // this function directly with an integer that fits would therefore report a range error.
  std::optional<I> value;
  if (!lua_isinteger(L, idx)) {
    lua_Number number = lua_tonumber(L, idx);
    // FromLuaFloat would refuse these too, but testing first gives them their own message: for
    // std::int32_t, 2.5 has no integer representation while 1e10 is out of range.
    if (!std::isfinite(number) || std::floor(number) != number) {
      throw ArgError("number has no integer representation");
    }
    value = FromLuaFloat<I>(number);
  }
  if (!value) {
    char text[64];
    if (lua_isinteger(L, idx)) {
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(lua_tointeger(L, idx)));
    } else {
      std::snprintf(text, sizeof text, "%.17g", static_cast<double>(lua_tonumber(L, idx)));
    }
    throw ArgError(std::string("number ") + text + " is out of range for " + IntegerName<I>());
  }
  return *value;
}

// The common case, a Lua integer in range, is settled inline; the message building stays in one
// out-of-line function per type.
template <std::integral I>
I GetInteger(lua_State* L, int idx) {
  if (lua_isinteger(L, idx)) [[likely]] {
    if (std::optional<I> value = FromLuaInteger<I>(lua_tointeger(L, idx))) [[likely]] {
      return *value;
    }
  }
  return GetIntegerSlow<I>(L, idx);
}

template <>
struct Converter<bool> {
  static constexpr bool kNullable = false;
  using Storage = bool;
  static int Score(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TBOOLEAN ? kExact : kNoMatch;
  }
  // Lua truthiness is not applied: nil, 0 and "true" are errors, not booleans.
  static bool Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TBOOLEAN) {
      throw ArgError(WrongType(L, idx, "boolean"));
    }
    return lua_toboolean(L, idx) != 0;
  }
  static void Push(lua_State* L, Context&, bool value) { lua_pushboolean(L, value); }
  static std::string Name() { return "boolean"; }
};

template <std::integral I>
requires(!std::same_as<I, bool>) struct Converter<I, void> {
  static constexpr bool kNullable = false;
  using Storage = I;
  static int Score(lua_State* L, int idx) noexcept { return ScoreInteger<I>(L, idx); }
  static I Get(lua_State* L, int idx) { return GetInteger<I>(L, idx); }
  // An unsigned 64-bit value above 2^63-1 shows up in Lua as a negative integer with the same
  // bits.
  static void Push(lua_State* L, Context&, I value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
  static std::string Name() { return "integer"; }
};

template <std::floating_point F>
struct Converter<F, void> {
  static constexpr bool kNullable = false;
  using Storage = F;
  // Integers are accepted but rated apart from floats, so overloads on an integer and a double can
  // tell 3 from 3.0.
  static int Score(lua_State* L, int idx) noexcept {
    if (lua_type(L, idx) != LUA_TNUMBER) {
      return kNoMatch;
    }
    return lua_isinteger(L, idx) ? kIntegerAsFloat : kExact;
  }
  // Checks the type itself because lua_tonumber would also convert a numeric string such as "10".
  static F Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) {
      throw ArgError(WrongType(L, idx, "number"));
    }
    return static_cast<F>(lua_tonumber(L, idx));
  }
  static void Push(lua_State* L, Context&, F value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static std::string Name() { return "number"; }
};

// Enumerations are plain integers; values outside the members pass through.
template <class E>
requires std::is_enum_v<E>
struct Converter<E, void> {
  using Underlying = std::underlying_type_t<E>;
  static constexpr bool kNullable = false;
  using Storage = E;
  static int Score(lua_State* L, int idx) noexcept { return ScoreInteger<Underlying>(L, idx); }
  // The range is that of the underlying type, not of the members: an enumeration over std::uint8_t
  // takes any value from 0 to 255 and refuses 256.
  static E Get(lua_State* L, int idx) { return static_cast<E>(GetInteger<Underlying>(L, idx)); }
  static void Push(lua_State* L, Context&, E value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
  static std::string Name() { return "integer"; }
};

// The type check must come first, since lua_tolstring turns a number into a string in place and
// would change the caller's stack slot. The explicit size keeps embedded zero bytes. The view
// points into Lua's memory and holds only while the string stays reachable.
inline std::string_view GetStringView(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TSTRING) {
    throw ArgError(WrongType(L, idx, "string"));
  }
  std::size_t size = 0;
  const char* data = lua_tolstring(L, idx, &size);
  return {data, size};
}

// The text is copied into the stage, so the view need not outlive this call. A fresh entry already
// has Kind::String, so only its text is set. The placeholder must be pushed first, because its
// index is the slot that is later replaced.
inline void StageText(lua_State* L, Context& context, std::string_view text) {
  lua_pushnil(L);
  context.Stage(lua_gettop(L)).text.assign(text);
}

// Text takes the Lua string's bytes as they are.
template <>
struct Converter<std::string> {
  static constexpr bool kNullable = false;
  using Storage = std::string;
  static int Score(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch;
  }
  static std::string Get(lua_State* L, int idx) { return std::string(GetStringView(L, idx)); }
  // Takes the string by value and moves it into the stage, so a temporary result is not copied on
  // the way.
  static void Push(lua_State* L, Context& context, std::string value) {
    lua_pushnil(L);
    context.Stage(lua_gettop(L)).text = std::move(value);
  }
  static std::string Name() { return "string"; }
};

// A view into the Lua string, valid for the call.
template <>
struct Converter<std::string_view> {
  static constexpr bool kNullable = false;
  using Storage = std::string_view;
  static int Score(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch;
  }
  static std::string_view Get(lua_State* L, int idx) { return GetStringView(L, idx); }
  // Copies the viewed bytes at once, so the storage behind the view may go away before the staged
  // push.
  static void Push(lua_State* L, Context& context, std::string_view value) { StageText(L, context, value); }
  static std::string Name() { return "string"; }
};

// Works only towards Lua, having neither Score nor Get. A null pointer becomes nil; other text
// ends at its first zero byte.
template <>
struct Converter<const char*> {
  static void Push(lua_State* L, Context& context, const char* value) {
    if (value == nullptr) {
      lua_pushnil(L);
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
    return lua_type(L, idx) == LUA_TSTRING ? kExact : kNoMatch;
  }
  static Storage Get(lua_State* L, int idx) {
    std::string_view bytes = GetStringView(L, idx);
    return Storage(bytes.begin(), bytes.end());
  }
  // The staged text is filled by range, so zero bytes inside the array reach Lua intact.
  static void Push(lua_State* L, Context& context, const Storage& value) {
    lua_pushnil(L);
    context.Stage(lua_gettop(L)).text.assign(value.begin(), value.end());
  }
  static std::string Name() { return "string"; }
};

template <class T>
struct Converter<std::optional<T>> {
  static constexpr bool kNullable = true;
  using Storage = std::optional<T>;
  // A missing argument counts the same as nil. Other values get the inner converter's rating
  // unchanged, so a wrong type still fails to match.
  static int Score(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) ? kNilAsNone : Converter<T>::Score(L, idx);
  }
  static Storage Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return std::nullopt;
    }
    auto storage = Converter<T>::Get(L, idx);
    // When the inner converter has a Pass, T is built from what it returns while the storage is
    // still alive; otherwise the storage itself is moved into the T.
    if constexpr (requires { Converter<T>::Pass(storage); }) {
      return T(Converter<T>::Pass(storage));
    } else {
      return T(std::move(storage));
    }
  }
  template <class U>
  static void Push(lua_State* L, Context& context, U&& value) {
    if (!value) {
      lua_pushnil(L);
    } else {
      // Forwarding before the dereference lets the contained value of a temporary optional be
      // moved instead of copied.
      Pusher<T>::Push(L, context, *std::forward<U>(value), nullptr);
    }
  }
  static std::string Name() { return Converter<T>::Name() + " or nil"; }
};

template <>
struct Converter<LuaValue> {
  static constexpr bool kNullable = true;
  using Storage = LuaValue;
  // Matches whatever is in the slot, nil and missing arguments included, so Get has no type to
  // refuse.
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
    if (lua_isnoneornil(L, idx)) {
      return kNilAsNone;
    }
    return lua_type(L, idx) == LUA_TTABLE ? kExact : kNoMatch;
  }
  // Nil and a missing argument are captured too, so a LuaTable does not have to hold a table;
  // other non-table values throw.
  static LuaTable Get(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx) && lua_type(L, idx) != LUA_TTABLE) {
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
// Throws std::invalid_argument when the held type is neither built in nor known to the
// TypeRegistry; an empty std::any becomes nil.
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

// Times are numbers of seconds: time points count from 1970-01-01 00:00:00 UTC.
template <class Rep, class Period>
struct Converter<std::chrono::duration<Rep, Period>> {
  using Duration = std::chrono::duration<Rep, Period>;
  static constexpr bool kNullable = false;
  using Storage = Duration;
  // Integers and floats rate alike here, because both are plain counts of seconds.
  static int Score(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TNUMBER ? kExact : kNoMatch;
  }
  static Duration Get(lua_State* L, int idx) {
    double seconds = Converter<double>::Get(L, idx);
    // duration_cast truncates towards zero: 2.7 read as whole seconds gives 2, and -2.7 gives -2.
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
  }
  static void Push(lua_State* L, Context&, Duration value) {
    // Goes through a double so that fractions survive: 1500 ms is pushed as 1.5.
    lua_pushnumber(L, std::chrono::duration<double>(value).count());
  }
  static std::string Name() { return "number"; }
};

template <class Duration>
struct Converter<std::chrono::time_point<std::chrono::system_clock, Duration>> {
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;
  static constexpr bool kNullable = false;
  using Storage = TimePoint;
  static int Score(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TNUMBER ? kExact : kNoMatch;
  }
  // The number is read as a duration and then counted from the clock's epoch: 90.5 with
  // millisecond precision is 90500 ms after it, or 00:01:30.5.
  static TimePoint Get(lua_State* L, int idx) { return TimePoint(Converter<Duration>::Get(L, idx)); }
  static void Push(lua_State* L, Context& context, TimePoint value) {
    Converter<Duration>::Push(L, context, value.time_since_epoch());
  }
  static std::string Name() { return "number"; }
};

// Type objects are class tables.
template <>
struct Converter<const TypeInfo*> {
  static constexpr bool kNullable = true;
  using Storage = const TypeInfo*;
  // Only class tables match; nil or a missing argument stands for a null type, as in Get.
  static int Score(lua_State* L, int idx) noexcept {
    if (lua_isnoneornil(L, idx)) {
      return kNilAsNone;
    }
    return TestClassTable(L, idx) != nullptr ? kExact : kNoMatch;
  }
  static const TypeInfo* Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return nullptr;
    }
    const TypeInfo* type = TestClassTable(L, idx);
    if (type == nullptr) {
      throw ArgError(WrongType(L, idx, "type"));
    }
    return type;
  }
  // Staged like text, because the class table may have to be built on first use, which allocates.
  // A null type becomes nil.
  static void Push(lua_State* L, Context& context, const TypeInfo* type);
  static std::string Name() { return "type"; }
};

}  // namespace scripting::detail
