#pragma once

// For the binding's own sources only: Lua's C API with the context of a state
// reached inline. Headers that native code includes never include this one.

#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/lua_headers.hpp"

namespace scripting::detail {

// Context::Of without the call: the context sits in the state's extra space.
inline Context& ContextOf(lua_State* L) noexcept {
  return **static_cast<Context**>(lua_getextraspace(L));
}

}  // namespace scripting::detail
