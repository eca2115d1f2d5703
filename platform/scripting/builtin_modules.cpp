/*
 * Keeps one process-wide list of module names and their openers, which starts with luasocket's two
 * native cores and its script modules. The script modules share a single opener, which finds its
 * file by the name require passes, reads it into the context, then compiles and runs it.
 * Registration and listing take the same mutex, and a listing is a copy, so it does not follow
 * later registrations.
 */
#include "platform/scripting/builtin_modules.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/state.hpp"

// luasocket's header includes a compatibility header its Debian package does
// not ship; the entry point is all we need.
extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace scripting {

namespace {

// luasocket's pure-Lua modules, read from the installed package at run time.
struct ScriptModule {
  const char* name;
  const char* path;
};
// The paths are joined by literal concatenation, so BREM_LUASOCKET_DIR has to be a string literal.
constexpr ScriptModule kScriptModules[] = {
    {"socket", BREM_LUASOCKET_DIR "/socket.lua"},
    {"ltn12", BREM_LUASOCKET_DIR "/ltn12.lua"},
    {"mime", BREM_LUASOCKET_DIR "/mime.lua"},
    {"socket.http", BREM_LUASOCKET_DIR "/socket/http.lua"},
    {"socket.url", BREM_LUASOCKET_DIR "/socket/url.lua"},
    {"socket.headers", BREM_LUASOCKET_DIR "/socket/headers.lua"},
    {"socket.tp", BREM_LUASOCKET_DIR "/socket/tp.lua"},
    {"socket.ftp", BREM_LUASOCKET_DIR "/socket/ftp.lua"},
    {"socket.smtp", BREM_LUASOCKET_DIR "/socket/smtp.lua"},
    {"socket.mbox", BREM_LUASOCKET_DIR "/socket/mbox.lua"},
};

const ScriptModule* FindScriptModule(const char* name) {
  for (const ScriptModule& module : kScriptModules) {
    if (std::strcmp(module.name, name) == 0) {
      return &module;
    }
  }
  return nullptr;
}

// Reads the module's file into the context.
int ReadScript(detail::Context& context, const ScriptModule& module) noexcept {
  // Failures become an error text in the context and -1, because no exception may leave this
  // noexcept function.
  try {
    context.module_bytes = base::ReadFileBytes(module.path);
    return 0;
  } catch (const std::system_error& error) {
    context.SetError(std::string("luasocket's ") + module.path + " cannot be read: " + error.what(), false);
  } catch (const std::exception& error) {
    context.SetError(error.what(), false);
  }
  return -1;
}

// The opener of every pure-Lua module: require passes the module's name.
int OpenScript(lua_State* L) {
  detail::Context& context = detail::ContextOf(L);
  std::size_t base = context.stage.size();
  // A non-string argument raises a Lua error here, before anything has been read.
  const ScriptModule* module = FindScriptModule(luaL_checkstring(L, 1));
  if (module == nullptr) {
    return luaL_error(L, "no built-in script module '%s'", lua_tostring(L, 1));
  }
  if (ReadScript(context, *module) < 0) {
    return detail::Finish(L, context, base, -1);
  }
  // The bytes belong to the context, not to a local vector, so a Lua error leaving this function
  // cannot skip the destructor of a buffer.
  const auto* text = reinterpret_cast<const char*>(context.module_bytes.data());
  // The leading @ tells Lua that the chunk name is a file name, so error messages show the path.
  // The string stays on the stack while the loader uses it.
  lua_pushfstring(L, "@%s", module->path);
  // Mode "t" accepts source text only and refuses precompiled chunks. On failure the loader's
  // message is on top, ready for lua_error.
  if (luaL_loadbufferx(L, text, context.module_bytes.size(), lua_tostring(L, -1), "t") != LUA_OK) {
    return lua_error(L);
  }
  // The chunk gets the module name as its "..." argument. Exactly one result is kept, nil when the
  // chunk returns nothing.
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

std::vector<std::pair<std::string, ModuleOpener>> InitialModules() {
  std::vector<std::pair<std::string, ModuleOpener>> modules{{"socket.core", luaopen_socket_core},
                                                            {"mime.core", luaopen_mime_core}};
  for (const ScriptModule& module : kScriptModules) {
    modules.emplace_back(module.name, OpenScript);
  }
  return modules;
}

struct ModuleTable {
  std::mutex mutex;
  std::vector<std::pair<std::string, ModuleOpener>> modules = InitialModules();
};

ModuleTable& Table() {
  // The table is never deleted, so code running during process exit can still use it. The static
  // local makes concurrent first calls build it once.
  static auto* table = new ModuleTable;
  return *table;
}

}  // namespace

void RegisterBuiltinModule(std::string name, ModuleOpener opener) {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  // A known name keeps its place and only changes opener: registering "mime" again replaces
  // OpenScript there and leaves "mime.core" alone.
  auto same = std::find_if(table.modules.begin(), table.modules.end(),
                           [&](const auto& module) { return module.first == name; });
  if (same != table.modules.end()) {
    same->second = opener;
  } else {
    table.modules.emplace_back(std::move(name), opener);
  }
}

std::vector<std::pair<std::string, ModuleOpener>> BuiltinModules() {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.modules;
}

}  // namespace scripting
