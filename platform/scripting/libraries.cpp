// Adjustments of the standard libraries: require finds only the built-in
// modules and the host's loaders (files in the current folder or on LUA_PATH /
// LUA_CPATH cannot replace the host's sources or load native code), chunks
// load as text unless binary chunks are allowed (Lua does not verify
// bytecode), and print and warnings go to the host's log when it has one.

#include <cstdio>
#include <cstring>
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

// A module name as C text: Lua's require and its searchers would cut a name
// at a NUL byte, and load another module than the one asked for.
const char* CheckModuleName(lua_State* L) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  if (std::strlen(name) != size) {
    luaL_error(L, "module name contains a NUL byte");
  }
  return name;
}

int CustomSearcher(lua_State* L) {
  const char* name = CheckModuleName(L);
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

// What a load may take: the kinds of chunk the script asks for ("t", "b",
// "bt") that the environment allows. A refused chunk gets stock Lua's message
// when the script's mode refuses it, and names the environment when only the
// environment does.
struct ChunkMode {
  const char* requested;
  bool allow_binary;
  char effective[3] = {};

  ChunkMode(const char* requested_mode, bool allow) : requested(requested_mode), allow_binary(allow) {
    char* out = effective;
    if (std::strchr(requested, 't') != nullptr) {
      *out++ = 't';
    }
    if (allow_binary && std::strchr(requested, 'b') != nullptr) {
      *out = 'b';
    }
  }
};

bool IsBinary(int first_byte) noexcept {
  return first_byte == LUA_SIGNATURE[0];
}

// Pushes why a chunk whose first byte is FIRST may not load, or returns false.
bool PushRefusal(lua_State* L, const ChunkMode& mode, int first) {
  const bool binary = IsBinary(first);
  if (std::strchr(mode.requested, binary ? 'b' : 't') == nullptr) {
    lua_pushfstring(L, "attempt to load a %s chunk (mode is '%s')", binary ? "binary" : "text", mode.requested);
    return true;
  }
  if (binary && !mode.allow_binary) {
    lua_pushliteral(L, "attempt to load a binary chunk (binary chunks are not allowed)");
    return true;
  }
  return false;
}

int LoadResult(lua_State* L, int status, int env) {
  if (status != LUA_OK) {
    luaL_pushfail(L);
    lua_insert(L, -2);
    return 2;
  }
  if (env != 0) {
    lua_pushvalue(L, env);
    if (lua_setupvalue(L, -2, 1) == nullptr) {
      lua_pop(L, 1);
    }
  }
  return 1;
}

constexpr int kReaderSlot = 5;  // keeps the reader's last piece alive

struct ReaderState {
  ChunkMode mode;
  bool first = true;
  int refused = EOF;  // the first byte of a refused chunk
};

// The reader of load(function): stock Lua's, except that a chunk refused by
// its first byte ends at once (the refusal is reported after the load).
const char* ReadPieces(lua_State* L, void* data, std::size_t* size) {
  auto* state = static_cast<ReaderState*>(data);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) {
    luaL_error(L, "reader function must return a string");
  }
  lua_replace(L, kReaderSlot);
  const char* piece = lua_tolstring(L, kReaderSlot, size);
  if (state->first && *size > 0) {
    state->first = false;
    if (PushRefusal(L, state->mode, static_cast<unsigned char>(piece[0]))) {
      lua_pop(L, 1);
      state->refused = static_cast<unsigned char>(piece[0]);
      *size = 0;
      return nullptr;
    }
  }
  return piece;
}

int Load(lua_State* L) {
  std::size_t size = 0;
  const char* text = lua_tolstring(L, 1, &size);
  const ChunkMode mode{luaL_optstring(L, 3, "bt"), ContextOf(L).allow_binary_chunks};
  const int env = lua_isnone(L, 4) ? 0 : 4;
  int status = LUA_OK;
  if (text != nullptr) {
    const char* name = luaL_optstring(L, 2, text);
    if (PushRefusal(L, mode, size > 0 ? static_cast<unsigned char>(text[0]) : EOF)) {
      status = LUA_ERRSYNTAX;
    } else {
      status = luaL_loadbufferx(L, text, size, name, mode.effective);
    }
  } else {
    const char* name = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, kReaderSlot);
    ReaderState state{mode};
    status = lua_load(L, ReadPieces, &state, name, state.mode.effective);
    if (state.refused != EOF) {
      lua_pop(L, 1);
      PushRefusal(L, state.mode, state.refused);
      status = LUA_ERRSYNTAX;
    }
  }
  return LoadResult(L, status, env);
}

// The first byte of a chunk file as luaL_loadfilex judges it (after a UTF-8
// byte-order mark and a first line starting with '#'); EOF when the file is
// empty or cannot be read (luaL_loadfilex then reports why).
int FirstChunkByte(const char* name) noexcept {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    return EOF;
  }
  int c = std::getc(file);
  if (c == 0xEF && std::getc(file) == 0xBB && std::getc(file) == 0xBF) {
    c = std::getc(file);
  }
  if (c == '#') {
    while (c != EOF && c != '\n') {
      c = std::getc(file);
    }
    c = std::getc(file);
  }
  std::fclose(file);
  return c;
}

// Loads a file as loadfile does (standard input without a name), with MODE
// applied; leaves the function or the error message.
int LoadChunkFile(lua_State* L, const char* name, const ChunkMode& mode) {
  // The file is judged, then loaded with the effective mode: a file that
  // changes in between is still refused what the environment does not allow.
  if (name != nullptr && PushRefusal(L, mode, FirstChunkByte(name))) {
    return LUA_ERRSYNTAX;
  }
  return luaL_loadfilex(L, name, mode.effective);
}

int LoadFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  const ChunkMode mode{luaL_optstring(L, 2, "bt"), ContextOf(L).allow_binary_chunks};
  const int env = lua_isnone(L, 3) ? 0 : 3;
  return LoadResult(L, LoadChunkFile(L, name, mode), env);
}

int DoFileResults(lua_State* L, int /*status*/, lua_KContext /*context*/) {
  return lua_gettop(L) - 1;
}

// dofile as stock Lua's: the chunk runs with a continuation, so it may yield.
int DoFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (LoadChunkFile(L, name, ChunkMode{"bt", ContextOf(L).allow_binary_chunks}) != LUA_OK) {
    return lua_error(L);
  }
  lua_callk(L, 0, LUA_MULTRET, 0, DoFileResults);
  return DoFileResults(L, LUA_OK, 0);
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

// Lua's warnings, with its control messages: "@off" silences them, "@on"
// lets them through again. They start on (unlike the stand-alone interpreter):
// errors in finalizers arrive as warnings.
void Warn(void* data, const char* message, int to_continue) {
  auto* context = static_cast<Context*>(data);
  if (context->warning.empty() && !to_continue && message[0] == '@') {
    if (std::strcmp(message, "@off") == 0) {
      context->warnings_on = false;
    } else if (std::strcmp(message, "@on") == 0) {
      context->warnings_on = true;
    }
    return;
  }
  if (!context->warnings_on) {
    return;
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

// require (upvalue 1) for names without NUL bytes.
int Require(lua_State* L) {
  CheckModuleName(L);
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 1, LUA_MULTRET);
  return lua_gettop(L);
}

void RemoveField(lua_State* L, const char* library, const char* name) {
  if (lua_getglobal(L, library) == LUA_TTABLE) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
}

// Scripts may come from a download: they run no programs on the machine.
void RemoveCommands(lua_State* L) {
  RemoveField(L, "os", "execute");
  RemoveField(L, "io", "popen");
}

// The debug library reduced to what error reports need: the rest can replace
// metatables, upvalues and registry entries behind the binding's back.
void KeepDebugReading(lua_State* L) {
  lua_getglobal(L, "debug");
  lua_createtable(L, 0, 2);
  for (const char* name : {"traceback", "getinfo"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_pushvalue(L, -1);
  lua_setglobal(L, "debug");
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "debug");
  lua_pop(L, 3);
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
  if (!context.allow_commands) {
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
  }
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

  lua_getglobal(L, "require");
  lua_pushcclosure(L, Require, 1);
  lua_setglobal(L, "require");
  lua_pushcfunction(L, Load);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, LoadFile);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, DoFile);
  lua_setglobal(L, "dofile");
  if (context.log) {
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");
  }
  lua_setwarnf(L, Warn, &context);
  if (!context.allow_commands) {
    RemoveCommands(L);
  }
  if (!context.allow_debug) {
    KeepDebugReading(L);
  }
}

}  // namespace scripting::detail
