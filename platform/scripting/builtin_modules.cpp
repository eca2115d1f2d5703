#include "platform/scripting/builtin_modules.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/state.hpp"

// luasocket's header includes a compatibility header its Debian package does
// not ship; the entry point is all we need.
extern "C" int luaopen_socket_core(lua_State* L);

namespace scripting {

namespace {

// Reads the installed pure-Lua half of luasocket into the context.
int ReadSocketScript(detail::Context& context) noexcept {
  try {
    context.module_bytes = base::ReadFileBytes(BREM_LUASOCKET_SCRIPT);
    return 0;
  } catch (const std::system_error& error) {
    context.SetError(std::string("luasocket's socket.lua cannot be read: ") + error.what(), false);
  } catch (const std::exception& error) {
    context.SetError(error.what(), false);
  }
  return -1;
}

int OpenSocket(lua_State* L) {
  detail::Context& context = detail::ContextOf(L);
  std::size_t base = context.stage.size();
  if (ReadSocketScript(context) < 0) {
    return detail::Finish(L, context, base, -1);
  }
  const auto* text = reinterpret_cast<const char*>(context.module_bytes.data());
  if (luaL_loadbufferx(L, text, context.module_bytes.size(), "@" BREM_LUASOCKET_SCRIPT, "t") != LUA_OK) {
    return lua_error(L);
  }
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

struct ModuleTable {
  std::mutex mutex;
  std::vector<std::pair<std::string, ModuleOpener>> modules{{"socket.core", luaopen_socket_core},
                                                            {"socket", OpenSocket}};
};

ModuleTable& Table() {
  static auto* table = new ModuleTable;
  return *table;
}

}  // namespace

void RegisterBuiltinModule(std::string name, ModuleOpener opener) {
  ModuleTable& table = Table();
  std::lock_guard lock(table.mutex);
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
