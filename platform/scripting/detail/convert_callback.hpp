#pragma once

// Callbacks: a Lua function handed to native code becomes a callback whose
// identity is the function, so the same function gives equal callbacks; a
// native callback handed to Lua is a function (and comes back as itself).

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "platform/engine/callback.hpp"
#include "platform/scripting/detail/convert_fwd.hpp"
#include "platform/scripting/detail/invoke.hpp"
#include "platform/scripting/detail/native_call.hpp"
#include "platform/scripting/detail/stack_guard.hpp"
#include "platform/scripting/detail/transfer.hpp"

namespace scripting::detail {

template <class R, class... A>
struct LuaFunctionCaller {
  std::shared_ptr<Ref> function;
  R operator()(A... args) const { return InvokeReference<R>(*function, std::forward<A>(args)...); }
};

const std::string& CallbackName();
// The holder of the native callable behind the function at idx when that
// function is a closure of `thunk`, else null.
const std::shared_ptr<void>* NativeClosureAt(lua_State* L, int idx, CFunction thunk) noexcept;
// The holder of the running closure's native callable.
const std::shared_ptr<void>* RunningClosure(lua_State* L) noexcept;
// Pushes the Lua function a callback was made from, while it lives: false
// (and nothing pushed) when there is none.
bool PushKnownFunction(lua_State* L, Context& context, const void* identity) noexcept;
// A reference to the Lua function at idx, for a callback made from it.
std::shared_ptr<Ref> FunctionReference(lua_State* L, int idx);

template <class R, class... A>
struct Converter<engine::Callback<R(A...)>> {
  using Callback = engine::Callback<R(A...)>;
  using Call = Invoker<Callback, std::tuple<>, void, TypeList<A...>>;
  using Callable = typename Call::Callable;
  static constexpr bool kNullable = true;
  using Storage = Callback;

  static int Score(lua_State* L, int idx) noexcept {
    if (IsNoneOrNil(L, idx)) {
      return kNilAsNone;
    }
    return TypeAt(L, idx) == StackType::Function ? kExact : kNoMatch;
  }

  static Callback Get(lua_State* L, int idx) {
    if (IsNoneOrNil(L, idx)) {
      return {};
    }
    if (TypeAt(L, idx) != StackType::Function) {
      throw ArgError(WrongType(L, idx, "function"));
    }
    if (const std::shared_ptr<void>* holder = NativeClosureAt(L, idx, &Thunk)) {
      return static_cast<const Callable*>(holder->get())->function;
    }
    std::shared_ptr<Ref> function = FunctionReference(L, idx);
    const void* identity = function->identity;
    return Callback(LuaFunctionCaller<R, A...>{std::move(function)}, identity);
  }

  static void Push(lua_State* L, Context& context, const Callback& callback) {
    if (!callback) {
      PushNil(L);
      return;
    }
    if (PushKnownFunction(L, context, callback.Identity())) {
      return;
    }
    Staged& staged = context.Stage(PushPlaceholder(L));
    staged.kind = Staged::Kind::Closure;
    staged.function = &Thunk;
    staged.strong = std::const_pointer_cast<void>(MakeErased<Callable>(callback, std::tuple<>()));
  }

  static std::string Name() { return "function"; }

  static int Thunk(lua_State* L) {
    StackGuard guard(L, "callback");
    const std::shared_ptr<void>* holder = RunningClosure(L);
    Context& context = Context::Of(L);
    std::size_t base = context.stage.size();
    int results = Call::Run(L, context, holder->get(), CallbackName(), 0, 1, Top(L));
    return guard.Leave(Finish(L, context, base, results));
  }
};

}  // namespace scripting::detail
