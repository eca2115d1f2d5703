#include "platform/scripting/builtin_modules.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/scripting/detail/context.hpp"
#include "platform/scripting/detail/state.hpp"

// luasocket's header includes a compatibility header its Debian package does
// not ship; the entry point is all we need.
extern "C" int luaopen_socket_core(lua_State* L);

namespace scripting {

namespace {

// Reads the installed pure-Lua half of luasocket into the context.
int ReadSocketScript(detail::Context& context) noexcept {
  std::FILE* file = std::fopen(BREM_LUASOCKET_SCRIPT, "rb");
  if (file == nullptr) {
    context.SetError("luasocket's socket.lua is missing at " BREM_LUASOCKET_SCRIPT, false);
    return -1;
  }
  int result = 0;
  try {
    context.module_bytes.clear();
    unsigned char chunk[4096];
    std::size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
      context.module_bytes.insert(context.module_bytes.end(), chunk, chunk + read);
    }
    if (std::ferror(file) != 0) {
      context.SetError("cannot read " BREM_LUASOCKET_SCRIPT, false);
      result = -1;
    }
  } catch (const std::exception& error) {
    context.SetError(error.what(), false);
    result = -1;
  }
  std::fclose(file);
  return result;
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
