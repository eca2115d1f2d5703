#pragma once

namespace Brem {

// Registers every type scripts see: the engine's and the framework's, then
// each program folder's. Call once per process, before the Lua component
// creates the environment; later calls do nothing.
void RegisterLuaExports();

}  // namespace Brem
