/*
 * Converts Lua numbers and booleans to native scalars without silent wrapping or dropped fractions
 * for integers, apart from the 64-bit unsigned case. Integer parameters first try the Lua integer
 * and fall back to a float that holds a whole number; scoring follows the same two steps, so
 * overload choice and conversion agree. Enumerations reuse this path through their underlying
 * type. Durations and time points go through the double converter, with seconds as the unit on the
 * Lua side.
 */
#pragma once

// Converters of booleans, numbers, enumerations and times.

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "platform/scripting/detail/convert_fwd.hpp"

namespace scripting::detail {

// Text for out-of-range errors, such as "a 32-bit integer" or "an unsigned 8-bit integer".
template <std::integral I>
std::string IntegerName() {
  std::string name = std::is_signed_v<I> ? "a " : "an unsigned ";
  return name + std::to_string(sizeof(I) * 8) + "-bit integer";
}

// A Lua integer as I: in range, or (for 64-bit unsigned) the same 64 bits.
template <std::integral I>
std::optional<I> FromLuaInteger(std::int64_t value) noexcept {
  // Lua integers are signed, so -1 becomes 18446744073709551615 here, and Push reverses this with
  // the opposite cast. Other types are range checked: for std::uint8_t, 255 passes while 256 and
  // -1 give nullopt.
  if constexpr (std::is_same_v<I, std::uint64_t>) {
    return static_cast<I>(value);
  } else if (std::in_range<I>(value)) {
    return static_cast<I>(value);
  }
  return std::nullopt;
}

template <std::integral I>
std::optional<I> FromLuaFloat(double value) noexcept {
  // Refuses NaN, infinities and fractions such as 2.5. The range test below has to come before the
  // cast, since casting an out-of-range double to an integer is undefined.
  if (!std::isfinite(value) || std::floor(value) != value) {
    return std::nullopt;
  }
  // [min, max + 1) as exact powers of two.
  constexpr double kUpper = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  // For std::int8_t the bounds are -128 and 128, so 127.0 passes and 128.0 does not. For
  // std::int64_t the maximum already rounds up to 2^63 as a double and adding 1 leaves it there,
  // which is why the upper comparison is >= and not >.
  constexpr double kLower = std::is_signed_v<I> ? -kUpper : 0.0;
  if (value < kLower || value >= kUpper) {
    return std::nullopt;
  }
  return static_cast<I>(value);
}

template <std::integral I>
int ScoreInteger(lua_State* L, int idx) noexcept {
  std::int64_t integer = 0;
  // A Lua integer is decided here for good: 300 for std::uint8_t is no match. A whole float such
  // as 3.0 scores 40, so an overload taking a floating-point number wins with 100.
  if (IntegerAt(L, idx, integer)) {
    return FromLuaInteger<I>(integer) ? kExact : kNoMatch;
  }
  double number = 0;
  if (!NumberAt(L, idx, number)) {
    return kNoMatch;
  }
  return FromLuaFloat<I>(number) ? kIntegralFloat : kNoMatch;
}

// The float at idx for an integer parameter: throws ArgError for other types
// and for floats with a fraction.
double IntegralNumberAt(lua_State* L, int idx);
[[noreturn]] void ThrowOutOfRange(lua_State* L, int idx, const std::string& type);

// The cases GetInteger leaves: floats, other types, out of range.
template <std::integral I>
[[gnu::noinline]] I GetIntegerSlow(lua_State* L, int idx) {
  // A Lua integer that gets here has already failed the range check and goes straight to the
  // throw. For the rest, IntegralNumberAt raises its own error for non-numbers and fractions, so
  // among floats only those out of range, such as 256.0 for std::uint8_t, reach ThrowOutOfRange.
  if (!IsIntegerAt(L, idx)) {
    if (std::optional<I> value = FromLuaFloat<I>(IntegralNumberAt(L, idx))) {
      return *value;
    }
  }
  ThrowOutOfRange(L, idx, IntegerName<I>());
}

template <std::integral I>
I GetInteger(lua_State* L, int idx) {
  std::int64_t integer = 0;
  // The common case, an in-range Lua integer, ends here; everything else is left to the
  // non-inlined slow path, which keeps this function small at its call sites.
  if (IntegerAt(L, idx, integer)) [[likely]] {
    if (std::optional<I> value = FromLuaInteger<I>(integer)) [[likely]] {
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
    return TypeAt(L, idx) == StackType::Boolean ? kExact : kNoMatch;
  }
  static bool Get(lua_State* L, int idx) {
    // Lua truthiness is not applied: nil, 0 or a string is an error, not a true or false.
    if (TypeAt(L, idx) != StackType::Boolean) {
      throw ArgError(WrongType(L, idx, "boolean"));
    }
    return TruthAt(L, idx);
  }
  static void Push(lua_State* L, Context&, bool value) { PushBoolean(L, value); }
  static std::string Name() { return "boolean"; }
};

template <std::integral I>
requires(!std::same_as<I, bool>) struct Converter<I, void> {
  static constexpr bool kNullable = false;
  using Storage = I;
  static int Score(lua_State* L, int idx) noexcept { return ScoreInteger<I>(L, idx); }
  static I Get(lua_State* L, int idx) { return GetInteger<I>(L, idx); }
  // Unsigned 64-bit values above 2^63 - 1 appear in Lua as negative integers; Get turns them back
  // into the same value.
  static void Push(lua_State* L, Context&, I value) { PushInteger(L, static_cast<std::int64_t>(value)); }
  static std::string Name() { return "integer"; }
};

template <std::floating_point F>
struct Converter<F, void> {
  static constexpr bool kNullable = false;
  using Storage = F;
  static int Score(lua_State* L, int idx) noexcept {
    if (TypeAt(L, idx) != StackType::Number) {
      return kNoMatch;
    }
    // An integer is accepted at 60, so for the Lua value 5 an integer overload (100) is preferred
    // to a floating-point one.
    return IsIntegerAt(L, idx) ? kIntegerAsFloat : kExact;
  }
  static F Get(lua_State* L, int idx) {
    double number = 0;
    if (!NumberAt(L, idx, number)) {
      throw ArgError(WrongType(L, idx, "number"));
    }
    return static_cast<F>(number);
  }
  static void Push(lua_State* L, Context&, F value) { PushNumber(L, static_cast<double>(value)); }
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
  // The range check is that of the underlying type, not of the enumerators: with std::uint8_t
  // underneath, 200 passes and 256 raises ArgError.
  static E Get(lua_State* L, int idx) { return static_cast<E>(GetInteger<Underlying>(L, idx)); }
  static void Push(lua_State* L, Context&, E value) { PushInteger(L, static_cast<std::int64_t>(value)); }
  static std::string Name() { return "integer"; }
};

// Times are numbers of seconds: time points count from 1970-01-01 00:00:00 UTC.
template <class Rep, class Period>
struct Converter<std::chrono::duration<Rep, Period>> {
  using Duration = std::chrono::duration<Rep, Period>;
  static constexpr bool kNullable = false;
  using Storage = Duration;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::Number ? kExact : kNoMatch;
  }
  static Duration Get(lua_State* L, int idx) {
    double seconds = Converter<double>::Get(L, idx);
    // duration_cast truncates toward zero for integral representations: 1.5 becomes 1500 in
    // milliseconds but 1 in whole seconds.
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
  }
  static void Push(lua_State* L, Context&, Duration value) {
    // Converting to a double of seconds keeps the fraction, so 1500 ms is pushed as 1.5.
    PushNumber(L, std::chrono::duration<double>(value).count());
  }
  static std::string Name() { return "number"; }
};

template <class Duration>
struct Converter<std::chrono::time_point<std::chrono::system_clock, Duration>> {
  using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;
  static constexpr bool kNullable = false;
  using Storage = TimePoint;
  static int Score(lua_State* L, int idx) noexcept {
    return TypeAt(L, idx) == StackType::Number ? kExact : kNoMatch;
  }
  // Reads the seconds since the epoch as a Duration, so the precision and truncation are those of
  // the duration converter.
  static TimePoint Get(lua_State* L, int idx) { return TimePoint(Converter<Duration>::Get(L, idx)); }
  static void Push(lua_State* L, Context& context, TimePoint value) {
    Converter<Duration>::Push(L, context, value.time_since_epoch());
  }
  static std::string Name() { return "number"; }
};

}  // namespace scripting::detail
