/*
 * Passes functions across the boundary in both directions while avoiding wrappers around wrappers.
 * Get turns a Lua function into a callback identified by the function's address, and Push uses
 * that identity to find the original function again. A callback not found there is staged as a
 * closure over Thunk, which Get recognizes and unwraps.
 */
#pragma once

// Callbacks: a Lua function handed to native code becomes a callback whose
// identity is the function, so the same function gives equal callbacks; a
// native callback handed to Lua is a function (and comes back as itself).

#include "platform/scripting/invoke.hpp"

namespace scripting::detail {

template <class R, class... A>
struct LuaFunctionCaller {
  // Shared, so copies of the callback use one reference to the Lua function.
  std::shared_ptr<Ref> function;
  R operator()(A... args) const { return InvokeReference<R>(*function, std::forward<A>(args)...); }
};

const std::string& CallbackName();

template <class R, class... A>
struct Converter<engine::Callback<R(A...)>> {
  using Callback = engine::Callback<R(A...)>;
  using Call = Invoker<Callback, std::tuple<>, void, TypeList<A...>>;
  static constexpr bool kNullable = true;
  using Storage = Callback;

  static int Score(lua_State* L, int idx) noexcept {
    if (lua_isnoneornil(L, idx)) {
      return kNilAsNone;
    }
    return lua_type(L, idx) == LUA_TFUNCTION ? kExact : kNoMatch;
  }

  static Callback Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return {};
    }
    if (lua_type(L, idx) != LUA_TFUNCTION) {
      throw ArgError(WrongType(L, idx, "function"));
    }
    // Each signature has its own Thunk, so only closures made for this exact signature are
    // unwrapped; others are wrapped like ordinary Lua functions.
    if (lua_tocfunction(L, idx) == &Thunk) {
      lua_getupvalue(L, idx, 1);
      const auto* holder = static_cast<const std::shared_ptr<void>*>(lua_touserdata(L, -1));
      // Popping is fine before holder is used, since the closure at idx still keeps the upvalue
      // alive.
      lua_pop(L, 1);
      return static_cast<const typename Call::Callable*>(holder->get())->function;
    }
    const void* identity = lua_topointer(L, idx);
    auto function = std::make_shared<Ref>(Context::Of(L).anchor, LuaType::Function, identity);
    function->ref = ProtectedRef(L, idx);
    return Callback(LuaFunctionCaller<R, A...>{std::move(function)}, identity);
  }

  static void Push(lua_State* L, Context& context, const Callback& callback) {
    if (!callback) {
      lua_pushnil(L);
      return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, context.functions_ref);
    if (lua_rawgetp(L, -1, callback.Identity()) == LUA_TFUNCTION) {
      lua_remove(L, -2);  // the Lua function this callback was made from
      return;
    }
    // Drops both the failed lookup result and the functions table.
    lua_pop(L, 2);
    lua_pushnil(L);
    Staged& staged = context.Stage(lua_gettop(L));
    staged.kind = Staged::Kind::Closure;
    staged.function = &Thunk;
    // Thunk casts the stored pointer back without a check, so this must be exactly a
    // Call::Callable.
    staged.strong = std::make_shared<typename Call::Callable>(typename Call::Callable{callback, {}});
  }

  static std::string Name() { return "function"; }

  static int Thunk(lua_State* L) {
    const auto* holder = static_cast<const std::shared_ptr<void>*>(lua_touserdata(L, lua_upvalueindex(1)));
    Context& context = Context::Of(L);
    // Taken before the call, so Finish can tell this call's staged values from those of calls
    // around it.
    std::size_t base = context.stage.size();
    int results = Call::RunWith(L, context, *static_cast<const typename Call::Callable*>(holder->get()),
                                CallbackName(), 0, 1, lua_gettop(L));
    return Finish(L, context, base, results);
  }
};

}  // namespace scripting::detail
