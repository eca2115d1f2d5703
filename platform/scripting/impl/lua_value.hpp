/*
 * Moves arguments, results and held values between native code and Lua, with a NativeCall as the
 * scope of each exchange. Call and Invoke both resolve the callable through CallableReference;
 * Call returns all results, Invoke a single typed R. LuaTable::Set writes through a thunk, and
 * CallMethod builds on LuaValue::Call.
 */
#pragma once

// The member templates of lua_value.hpp: calls from native code into Lua and
// conversions of held values. Included at the bottom of lua_value.hpp, after
// LuaValue and LuaTable are complete, since the converters need them.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/scripting/detail/convert.hpp"
#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/detail/transfer.hpp"
#include "platform/scripting/lua_value.hpp"

namespace scripting {

template <class T>
T LuaValue::As() const {
  if constexpr (std::is_same_v<T, LuaValue>) {
    return *this;
  } else {
    const detail::Ref* ref = Reference();
    // Without a reference the value is a primitive, converted directly with no NativeCall.
    if (ref == nullptr) {
      return detail::FromPrimitive<T>(*this);
    }
    detail::NativeCall call(*ref, 1);
    try {
      auto storage = detail::Converter<T>::Get(call.State(), call.FirstResult());
      // The result is built before call is destroyed, so the stack slot it was read from is still
      // in place.
      return detail::TakeValue<T>(storage);
    } catch (const detail::ArgError& error) {
      throw LuaError(error.what());
    }
  }
}

template <class... A>
LuaResults LuaValue::Call(A&&... args) const {
  const detail::Ref& function = detail::CallableReference(*this);
  // Arguments are pushed left to right after the function; sizeof...(A) must match the count given
  // to Invoke.
  detail::NativeCall call(function, static_cast<int>(sizeof...(A)));
  (detail::PushArgument(call.State(), call.Ctx(), std::forward<A>(args)), ...);
  call.Invoke(static_cast<int>(sizeof...(A)), detail::kAllResults);
  return call.Results();
}

template <class R, class... A>
R LuaValue::Invoke(A&&... args) const {
  return detail::InvokeReference<R>(detail::CallableReference(*this), std::forward<A>(args)...);
}

template <class T>
void LuaTable::Set(std::string_view key, const T& value) const {
  // This check must come before state_ is dereferenced below.
  if (!state_) {
    throw LuaError("field '" + std::string(key) + "' of a null table");
  }
  const detail::Ref& table = *state_->table.Reference();
  // Four slots: the thunk, the table, the key pointer and the value. Invoke is given 3 because the
  // function itself is not counted.
  detail::NativeCall call(*table.anchor, 4);
  call.PushFunction(detail::SetFieldThunk);
  call.PushReference(table);
  // The key travels as the address of this parameter, which stays alive until Invoke returns.
  call.PushPointer(&key);
  detail::PushArgument(call.State(), call.Ctx(), value);
  call.Invoke(3, 0);
}

template <class... A>
LuaResults LuaTable::CallMethod(std::string_view name, A&&... args) const {
  const LuaValue& method = Method(name);
  // A missing or non-callable member yields empty results instead of an error.
  if (!method.IsFunction()) {
    return {};
  }
  // The table goes first, as self, like t:name(...) in Lua.
  return method.Call(Value(), std::forward<A>(args)...);
}

}  // namespace scripting
