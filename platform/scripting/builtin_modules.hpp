#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/scripting/lua_headers.hpp"

namespace scripting {

// The modules every environment preloads for require, consulted before any
// custom loader. "socket.core" and "socket" (luasocket) are built in; other
// native modules join here before the environments are created. A name
// registered again replaces the earlier opener.
void RegisterBuiltinModule(std::string name, lua_CFunction opener);
std::vector<std::pair<std::string, lua_CFunction>> BuiltinModules();

}  // namespace scripting
