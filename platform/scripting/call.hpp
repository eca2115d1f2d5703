/*
 * Calls Lua functions from C++ and converts arguments and results through the Pusher and Converter
 * templates. A call opens a NativeCall on the reference's anchor, pushes the function from the
 * registry and then the arguments, and invokes. Results are converted while the NativeCall is
 * still alive. Conversion failures arrive as ArgError and leave as LuaError.
 */
#pragma once

// Calls from native code into Lua, and conversions of held values. Uses the
// converters only in dependent contexts, so it can follow lua_value.hpp
// before they are defined.

#include <string>
#include <type_traits>
#include <utility>

#include "platform/scripting/convert_fwd.hpp"
#include "platform/scripting/lua_value.hpp"

namespace scripting {
namespace detail {

// The parameter type T from a converter's storage.
template <class T>
T TakeValue(typename Converter<T>::Storage& storage) {
  // A converter that defines Pass decides how its storage becomes a T; otherwise the storage is
  // moved out, so it must not be used afterwards.
  if constexpr (requires { Converter<T>::Pass(storage); }) {
    return T(Converter<T>::Pass(storage));
  } else {
    return T(std::move(storage));
  }
}

template <class A>
void PushArgument(lua_State* L, Context& context, A&& argument) {
  using D = std::decay_t<A>;
  // Decay turns arrays into pointers, so a string literal is pushed as const char*. Other lvalues
  // keep their reference and constness in the Pusher's type, while rvalues are forwarded.
  if constexpr (std::is_pointer_v<D>) {
    Pusher<D>::Push(L, context, argument, nullptr);
  } else if constexpr (std::is_lvalue_reference_v<A>) {
    Pusher<std::remove_reference_t<A>&>::Push(L, context, argument, nullptr);
  } else {
    Pusher<D>::Push(L, context, std::forward<A>(argument), nullptr);
  }
}

template <class R>
R ReadResult(lua_State* L, int idx) {
  static_assert(!std::is_reference_v<R> && !std::is_pointer_v<R>, "results are read as values");
  // Booleans follow Lua's truth rule instead of a converter: nil and false give false, while 0 and
  // the empty string give true.
  if constexpr (std::is_same_v<R, bool>) {
    return lua_toboolean(L, idx) != 0;
  } else if constexpr (std::is_same_v<R, LuaValue>) {
    return LuaValue::Capture(L, idx);
  } else {
    try {
      auto storage = Converter<R>::Get(L, idx);
      return TakeValue<R>(storage);
    } catch (const ArgError& error) {
      throw LuaError(std::string("bad result from Lua (") + error.what() + ")");
    }
  }
}

// A held primitive (no state at hand) converted like a native parameter.
template <class T>
T FromPrimitive(const LuaValue& value);

template <class R, class... A>
R InvokeReference(const Ref& function, A&&... args) {
  // The count covers the function and its arguments. The function must be pushed first, and the
  // fold then pushes the arguments from left to right.
  NativeCall call(*function.anchor, static_cast<int>(sizeof...(A)) + 1);
  lua_State* L = call.State();
  lua_rawgeti(L, LUA_REGISTRYINDEX, function.ref);
  (PushArgument(L, call.Ctx(), std::forward<A>(args)), ...);
  call.Invoke(static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
  if constexpr (!std::is_void_v<R>) {
    return ReadResult<R>(L, call.FirstResult());
  }
}

// The reference of a value to call; throws LuaError for primitives.
const Ref& CallableReference(const LuaValue& value);

}  // namespace detail

template <class T>
T LuaValue::As() const {
  if constexpr (std::is_same_v<T, LuaValue>) {
    return *this;
  } else {
    const detail::Ref* ref = Reference();
    // A value without a reference is a primitive with no Lua state attached, so it is converted
    // natively.
    if (ref == nullptr) {
      return detail::FromPrimitive<T>(*this);
    }
    detail::NativeCall call(*ref->anchor, 2);
    lua_State* L = call.State();
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref->ref);
    try {
      auto storage = detail::Converter<T>::Get(L, lua_gettop(L));
      return detail::TakeValue<T>(storage);
    } catch (const detail::ArgError& error) {
      throw LuaError(error.what());
    }
  }
}

template <class... A>
LuaResults LuaValue::Call(A&&... args) const {
  const detail::Ref& function = detail::CallableReference(*this);
  detail::NativeCall call(*function.anchor, static_cast<int>(sizeof...(A)) + 1);
  lua_State* L = call.State();
  lua_rawgeti(L, LUA_REGISTRYINDEX, function.ref);
  (detail::PushArgument(L, call.Ctx(), std::forward<A>(args)), ...);
  // LUA_MULTRET keeps however many results the function returns, where Invoke asks for one or
  // none.
  call.Invoke(static_cast<int>(sizeof...(A)), LUA_MULTRET);
  return call.Results();
}

template <class R, class... A>
R LuaValue::Invoke(A&&... args) const {
  return detail::InvokeReference<R>(detail::CallableReference(*this), std::forward<A>(args)...);
}

template <class T>
void LuaTable::Set(std::string_view key, const T& value) const {
  if (!state_) {
    throw LuaError("field '" + std::string(key) + "' of a null table");
  }
  const detail::Ref& table = *state_->table.Reference();
  detail::NativeCall call(*table.anchor, 4);
  lua_State* L = call.State();
  // An assignment can raise a Lua error, so it is made by a function run through call.Invoke. The
  // 4 above covers that function, the table, the key and the value.
  lua_pushcfunction(L, detail::SetFieldThunk);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table.ref);
  // Passes the address of the local key, which stays valid because the call ends before Set
  // returns.
  lua_pushlightuserdata(L, &key);
  detail::PushArgument(L, call.Ctx(), value);
  call.Invoke(3, 0);
}

template <class... A>
LuaResults LuaTable::CallMethod(std::string_view name, A&&... args) const {
  const LuaValue& method = Method(name);
  // A missing or non-function member gives empty results, not an error. Otherwise the table goes
  // first, as with Lua's colon call.
  if (!method.IsFunction()) {
    return {};
  }
  return method.Call(Value(), std::forward<A>(args)...);
}

}  // namespace scripting
