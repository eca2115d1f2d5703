#pragma once

// The Lua stack as the binding's templates reach it. Templates are compiled
// into the code of whoever registers or calls, so they see Lua's C API only
// through these functions (stack.cpp); the headers native code includes never
// pull in Lua's C headers.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct lua_State;

namespace scripting::detail {

// Lua's basic types, numbered as lua.h numbers them (LUA_TNONE ... LUA_TTHREAD).
enum class StackType : int {
  None = -1,
  Nil,
  Boolean,
  LightUserdata,
  Number,
  String,
  Table,
  Function,
  Userdata,
  Thread
};

// LUA_MINSTACK: the free slots Lua gives every C function.
inline constexpr int kMinStack = 20;
// LUA_MULTRET: all the results of a call.
inline constexpr int kAllResults = -1;

StackType TypeAt(lua_State* L, int idx) noexcept;
inline bool IsNoneOrNil(lua_State* L, int idx) noexcept {
  return static_cast<int>(TypeAt(L, idx)) <= 0;
}
bool IsIntegerAt(lua_State* L, int idx) noexcept;
// The integer at idx when it is one (not a float, not a string).
bool IntegerAt(lua_State* L, int idx, std::int64_t& value) noexcept;
// The number at idx, integer or float, when it is one (not a string).
bool NumberAt(lua_State* L, int idx, double& value) noexcept;
// Lua truthiness: false only for nil and false.
bool TruthAt(lua_State* L, int idx) noexcept;
// The bytes of the string at idx when it is one (numbers are not converted).
bool StringAt(lua_State* L, int idx, std::string_view& text) noexcept;
// The identity of a table, function, userdata or thread.
const void* PointerAt(lua_State* L, int idx) noexcept;

int Top(lua_State* L) noexcept;
int AbsoluteIndex(lua_State* L, int idx) noexcept;
bool CheckStack(lua_State* L, int slots) noexcept;
void Pop(lua_State* L, int count) noexcept;
std::size_t RawLength(lua_State* L, int idx) noexcept;
// Pushes t[n] without metamethods, t being the table at idx.
void PushRawElement(lua_State* L, int idx, std::int64_t n) noexcept;

void PushNil(lua_State* L) noexcept;
void PushBoolean(lua_State* L, bool value) noexcept;
void PushInteger(lua_State* L, std::int64_t value) noexcept;
void PushNumber(lua_State* L, double value) noexcept;
// Pushes nil as the placeholder of a staged value and returns its slot.
int PushPlaceholder(lua_State* L) noexcept;

}  // namespace scripting::detail
