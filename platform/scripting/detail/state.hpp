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

// Pushes one of the binding's tables from the vault.
inline void PushVault(lua_State* L, const Context& context, VaultSlot slot) noexcept {
  lua_pushvalue(context.vault, slot);
  lua_xmove(context.vault, L, 1);
}

// Pushes the value of a reference native code holds, read on the vault's
// own stack (which keeps a free slot for this) and moved over.
inline void PushReferenced(lua_State* L, const Context& context, int ref) noexcept {
  lua_rawgeti(context.vault, kReferences, ref);
  lua_xmove(context.vault, L, 1);
}

// Drops a reference native code held; needs two free stack slots.
inline void DropReference(lua_State* L, const Context& context, int ref) noexcept {
  PushVault(L, context, kReferences);
  luaL_unref(L, -1, ref);
  lua_pop(L, 1);
}

}  // namespace scripting::detail
