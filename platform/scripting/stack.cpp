/*
 * Wraps the Lua stack calls in functions that use the project's own constants and fixed-width
 * types instead of Lua's. The readers leave the stack as they found it, and each Push function
 * adds one value without checking for room, so the caller must have the slot reserved.
 */
#include "platform/scripting/detail/stack.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/scripting/detail/stack_guard.hpp"
#include "platform/scripting/lua_headers.hpp"

namespace scripting::detail {

// TypeAt casts Lua's tag straight to StackType, so the two numberings must agree or the build
// stops here.
static_assert(static_cast<int>(StackType::None) == LUA_TNONE &&
              static_cast<int>(StackType::Nil) == LUA_TNIL &&
              static_cast<int>(StackType::Boolean) == LUA_TBOOLEAN &&
              static_cast<int>(StackType::LightUserdata) == LUA_TLIGHTUSERDATA &&
              static_cast<int>(StackType::Number) == LUA_TNUMBER &&
              static_cast<int>(StackType::String) == LUA_TSTRING &&
              static_cast<int>(StackType::Table) == LUA_TTABLE &&
              static_cast<int>(StackType::Function) == LUA_TFUNCTION &&
              static_cast<int>(StackType::Userdata) == LUA_TUSERDATA &&
              static_cast<int>(StackType::Thread) == LUA_TTHREAD);
static_assert(kMinStack == LUA_MINSTACK && kAllResults == LUA_MULTRET);
static_assert(sizeof(lua_Integer) == sizeof(std::int64_t));

StackType TypeAt(lua_State* L, int idx) noexcept {
  return static_cast<StackType>(lua_type(L, idx));
}

// True only for the integer subtype: 3 passes, while the float 3.0 and the string "3" do not.
bool IsIntegerAt(lua_State* L, int idx) noexcept {
  return lua_isinteger(L, idx) != 0;
}

bool IntegerAt(lua_State* L, int idx, std::int64_t& value) noexcept {
  if (!lua_isinteger(L, idx)) {
    return false;
  }
  value = static_cast<std::int64_t>(lua_tointeger(L, idx));
  return true;
}

// The type test comes first because lua_tonumber would also convert a string such as "10".
// Integers are accepted, but beyond 2^53 they may be rounded.
bool NumberAt(lua_State* L, int idx, double& value) noexcept {
  if (lua_type(L, idx) != LUA_TNUMBER) {
    return false;
  }
  value = static_cast<double>(lua_tonumber(L, idx));
  return true;
}

bool TruthAt(lua_State* L, int idx) noexcept {
  return lua_toboolean(L, idx) != 0;
}

// A number is refused, since lua_tolstring would turn it into a string in place on the stack. The
// view points into Lua's memory and holds only while Lua keeps that string alive.
bool StringAt(lua_State* L, int idx, std::string_view& text) noexcept {
  if (lua_type(L, idx) != LUA_TSTRING) {
    return false;
  }
  std::size_t size = 0;
  const char* data = lua_tolstring(L, idx, &size);
  text = std::string_view(data, size);
  return true;
}

const void* PointerAt(lua_State* L, int idx) noexcept {
  return lua_topointer(L, idx);
}

int Top(lua_State* L) noexcept {
  return lua_gettop(L);
}

// Turns a relative index into one that stays right after further pushes: with five values on the
// stack, -1 becomes 5.
int AbsoluteIndex(lua_State* L, int idx) noexcept {
  return lua_absindex(L, idx);
}

bool CheckStack(lua_State* L, int slots) noexcept {
  return lua_checkstack(L, slots) != 0;
}

void Pop(lua_State* L, int count) noexcept {
  lua_pop(L, count);
}

// Ignores the __len metamethod, so no Lua code runs.
std::size_t RawLength(lua_State* L, int idx) noexcept {
  return static_cast<std::size_t>(lua_rawlen(L, idx));
}

void PushRawElement(lua_State* L, int idx, std::int64_t n) noexcept {
  lua_rawgeti(L, idx, static_cast<lua_Integer>(n));
}

void PushNil(lua_State* L) noexcept {
  lua_pushnil(L);
}

void PushBoolean(lua_State* L, bool value) noexcept {
  lua_pushboolean(L, value);
}

void PushInteger(lua_State* L, std::int64_t value) noexcept {
  lua_pushinteger(L, static_cast<lua_Integer>(value));
}

void PushNumber(lua_State* L, double value) noexcept {
  lua_pushnumber(L, static_cast<lua_Number>(value));
}

// Reserves a position with nil and returns its absolute index, so the real value can be filled in
// there later.
int PushPlaceholder(lua_State* L) noexcept {
  lua_pushnil(L);
  return lua_gettop(L);
}

#ifndef NDEBUG
void ReportStackImbalance(const char* entry, const char* member, int expected, int actual) noexcept {
  std::fprintf(
      stderr,
      "scripting: stack imbalance on leaving the %s%s%s%s: expected %d values on the Lua stack, found %d\n",
      entry, member != nullptr ? " '" : "", member != nullptr ? member : "", member != nullptr ? "'" : "",
      expected, actual);
  std::abort();
}
#endif

}  // namespace scripting::detail
