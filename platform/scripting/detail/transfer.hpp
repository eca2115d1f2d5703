#pragma once

// One value moved with the converters: a parameter out of its storage, an
// argument pushed, a result read, a held primitive converted. Uses the
// converters and LuaValue only in dependent contexts, so it can precede them
// (impl/lua_value.hpp needs it before LuaValue's converter exists).

#include <string>
#include <type_traits>
#include <utility>

#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/lua_error.hpp"

namespace scripting::detail {

// The parameter type T from a converter's storage.
template <class T>
T TakeValue(typename Converter<T>::Storage& storage) {
  if constexpr (requires { Converter<T>::Pass(storage); }) {
    return T(Converter<T>::Pass(storage));
  } else {
    return T(std::move(storage));
  }
}

template <class A>
void PushArgument(lua_State* L, Context& context, A&& argument) {
  using D = std::decay_t<A>;
  if constexpr (std::is_pointer_v<D>) {
    Pusher<D>::Push(L, context, argument, nullptr);
  } else if constexpr (std::is_lvalue_reference_v<A>) {
    Pusher<std::remove_reference_t<A>&>::Push(L, context, argument, nullptr);
  } else {
    Pusher<D>::Push(L, context, std::forward<A>(argument), nullptr);
  }
}

[[noreturn]] void ThrowBadResult(const ArgError& error);

template <class R>
R ReadResult(lua_State* L, int idx) {
  static_assert(!std::is_reference_v<R> && !std::is_pointer_v<R>, "results are read as values");
  if constexpr (std::is_same_v<R, bool>) {
    return TruthAt(L, idx);
  } else if constexpr (std::is_same_v<R, LuaValue>) {
    return R::Capture(L, idx);
  } else {
    try {
      auto storage = Converter<R>::Get(L, idx);
      return TakeValue<R>(storage);
    } catch (const ArgError& error) {
      ThrowBadResult(error);
    }
  }
}

// A held primitive (no state at hand) converted like a native parameter
// (primitive.hpp).
template <class T>
T FromPrimitive(const LuaValue& value);

template <class R, class... A>
R InvokeReference(const Ref& function, A&&... args) {
  NativeCall call(function, static_cast<int>(sizeof...(A)));
  (PushArgument(call.State(), call.Ctx(), std::forward<A>(args)), ...);
  call.Invoke(static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
  if constexpr (!std::is_void_v<R>) {
    return ReadResult<R>(call.State(), call.FirstResult());
  }
}

}  // namespace scripting::detail
