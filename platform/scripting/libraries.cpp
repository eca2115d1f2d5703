// Adjustments of the standard libraries: require finds only the built-in
// modules and the host's loaders (files in the current folder or on LUA_PATH /
// LUA_CPATH cannot replace the host's sources or load native code), chunks
// load as text unless binary chunks are allowed (Lua does not verify
// bytecode), and print and warnings go to the host's log when it has one.

#include <string>

#include "platform/base/bytes.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/stack_guard.hpp"
#include "platform/scripting/detail/state.hpp"

namespace scripting::detail {

namespace {

int RunLoaders(Context& context, const char* name) noexcept {
  try {
    std::string module(name);
    for (const ModuleLoader& loader : context.loaders) {
      if (std::optional<base::Bytes> bytes = loader(module)) {
        context.module_bytes = std::move(*bytes);
        context.module_chunk = "@" + module;
        return 1;
      }
    }
    return 0;
  } catch (const std::exception& error) {
    context.SetError(error.what(), false);
  } catch (...) {
    context.SetError("unknown native exception in a module loader", false);
  }
  return -1;
}

int CustomSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  StackGuard guard(L, "module searcher", name);
  Context& context = ContextOf(L);
  std::size_t base = context.stage.size();
  int found = RunLoaders(context, name);
  if (found < 0) {
    return Finish(L, context, base, -1);
  }
  if (found == 0) {
    lua_pushfstring(L, "\n\tno loader of the host provides '%s'", name);
    return guard.Leave(1);
  }
  const auto* text = reinterpret_cast<const char*>(context.module_bytes.data());
  if (luaL_loadbufferx(L, text, context.module_bytes.size(), context.module_chunk.c_str(),
                       context.allow_binary_chunks ? "bt" : "t") != LUA_OK) {
    return luaL_error(L, "error loading module '%s':\n\t%s", name, lua_tostring(L, -1));
  }
  lua_pushstring(L, name);
  return guard.Leave(2);
}

// Calls the original function (upvalue 1) with its mode argument at `mode`
// forced to text, keeping the caller's argument count otherwise.
int TextOnly(lua_State* L, int mode) {
  int count = lua_gettop(L);
  if (count < mode) {
    lua_settop(L, mode);
    count = mode;
  }
  lua_pushliteral(L, "t");
  lua_replace(L, mode);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  return lua_gettop(L);
}

int Load(lua_State* L) {
  return TextOnly(L, 3);
}
int LoadFile(lua_State* L) {
  return TextOnly(L, 2);
}

int DoFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, name, "t") != LUA_OK) {
    return lua_error(L);
  }
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

void WrapTextOnly(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, wrapper, 1);
  lua_setglobal(L, name);
}

int Print(lua_State* L) {
  int count = lua_gettop(L);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) {
      luaL_addchar(&buffer, '\t');
    }
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  ContextOf(L).Log(LogLevel::Info, std::string_view(text, size));
  return 0;
}

void Warn(void* data, const char* message, int to_continue) {
  auto* context = static_cast<Context*>(data);
  if (context->warning.empty() && !to_continue && message[0] == '@') {
    return;  // control messages ("@on", "@off"): the host's log decides
  }
  try {
    context->warning += message;
  } catch (...) {
    return;
  }
  if (!to_continue) {
    context->Log(LogLevel::Warning, context->warning);
    context->warning.clear();
  }
}

}  // namespace

void ConfigureLibraries(lua_State* L, Context& context,
                        const std::vector<std::pair<std::string, ModuleOpener>>& modules) {
  lua_getglobal(L, "package");
  lua_createtable(L, 2, 0);
  lua_getfield(L, -2, "searchers");
  lua_rawgeti(L, -1, 1);  // the preload searcher
  lua_rawseti(L, -3, 1);
  lua_pop(L, 1);
  lua_pushcfunction(L, CustomSearcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "searchers");
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_getfield(L, -1, "preload");
  for (const auto& [name, opener] : modules) {
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name.c_str());
  }
  lua_pop(L, 2);

  if (!context.allow_binary_chunks) {
    WrapTextOnly(L, "load", Load);
    WrapTextOnly(L, "loadfile", LoadFile);
    lua_pushcfunction(L, DoFile);
    lua_setglobal(L, "dofile");
  }
  if (context.log) {
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");
    lua_setwarnf(L, Warn, &context);
  }
}

}  // namespace scripting::detail
