#pragma once

namespace Brem {

// Exports the Lua host's classes to scripts. Call once, before the Lua
// environment is created, after the engine and framework exports.
void RegisterLuaHostExports();

}  // namespace Brem
