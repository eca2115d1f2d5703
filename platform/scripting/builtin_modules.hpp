#pragma once

// Modules for require: the native modules built into every environment, and
// the host's loaders of script modules.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/bytes.hpp"

struct lua_State;

namespace scripting {

// The entry point of a native module (a lua_CFunction, as luaopen_* are).
using ModuleOpener = int (*)(lua_State* L);

// The modules every environment preloads for require, consulted before any
// custom loader. "socket.core" and "socket" (luasocket) are built in; other
// native modules join here before the environments are created. A name
// registered again replaces the earlier opener.
void RegisterBuiltinModule(std::string name, ModuleOpener opener);
std::vector<std::pair<std::string, ModuleOpener>> BuiltinModules();

// A module loader consulted by require: the module name exactly as the script
// gave it in, the script's bytes (or none) out.
using ModuleLoader = std::function<std::optional<base::Bytes>(const std::string& name)>;

}  // namespace scripting
