#pragma once

#include <variant>
#include <vector>

#include "platform/scripting/lua_value.hpp"

namespace Brem {

// What running a chunk produced: nothing, its one value, or the list of its
// values when it returned several.
using ScriptResult = std::variant<std::monostate, scripting::LuaValue, std::vector<scripting::LuaValue>>;

// The result form of a chunk's results.
ScriptResult ToScriptResult(const scripting::LuaResults& results);

}  // namespace Brem
