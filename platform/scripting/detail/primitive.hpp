#pragma once

// Conversion of held primitives (nil, booleans, numbers, strings) to native
// types, with the rules of parameters, for values that have no state at hand.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/convert_number.hpp"
#include "platform/scripting/detail/field_value.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/lua_value.hpp"

namespace scripting::detail {

template <class T>
inline constexpr bool kNilIsEmpty = false;
template <class T>
inline constexpr bool kNilIsEmpty<std::optional<T>> = true;
template <class T>
inline constexpr bool kNilIsEmpty<std::shared_ptr<T>> = true;
template <class T>
inline constexpr bool kNilIsEmpty<engine::Handle<T>> = true;
template <class S>
inline constexpr bool kNilIsEmpty<engine::Callback<S>> = true;
template <>
inline constexpr bool kNilIsEmpty<LuaTable> = true;
template <>
inline constexpr bool kNilIsEmpty<std::any> = true;
template <>
inline constexpr bool kNilIsEmpty<const TypeInfo*> = true;

template <class I>
I PrimitiveInteger(const LuaValue& value) {
  std::optional<I> result;
  if (value.Type() == LuaType::Integer) {
    result = FromLuaInteger<I>(*value.Integer());
  } else if (value.Type() == LuaType::Number) {
    result = FromLuaFloat<I>(*value.Number());
  } else {
    throw LuaError("number expected, got " + LuaTypeName(value.Type()));
  }
  if (!result) {
    throw LuaError("number does not fit " + IntegerName<I>());
  }
  return *result;
}

template <class T>
T FromPrimitive(const LuaValue& value) {
  LuaType type = value.Type();
  if (type == LuaType::Nil) {
    if constexpr (kNilIsEmpty<T>) {
      return T{};
    }
  }
  if constexpr (kIsOptional<T>) {
    return FromPrimitive<typename T::value_type>(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (type == LuaType::Boolean) {
      return value.ToBoolean();
    }
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(PrimitiveInteger<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return PrimitiveInteger<T>(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (type == LuaType::Integer || type == LuaType::Number) {
      return static_cast<T>(*value.Number());
    }
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    if (const std::string* text = value.String()) {
      return T(*text);
    }
  } else if constexpr (std::is_same_v<T, base::Bytes>) {
    if (const std::string* text = value.String()) {
      return T(text->begin(), text->end());
    }
  } else if constexpr (std::is_same_v<T, std::any>) {
    switch (type) {
      case LuaType::Boolean:
        return value.ToBoolean();
      case LuaType::Integer:
        return *value.Integer();
      case LuaType::Number:
        return *value.Number();
      default:
        return *value.String();
    }
  }
  throw LuaError(Converter<T>::Name() + " expected, got " + LuaTypeName(type));
}

}  // namespace scripting::detail
