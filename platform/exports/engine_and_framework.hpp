#pragma once

namespace exports {

// Registers the engine's types under the Lua namespace table `Engine` and the
// framework's under `Framework` (docs/scripting.md, "Engine and framework
// types"). Call it before the Lua environment is created; later calls do
// nothing.
void RegisterEngineAndFramework();

}  // namespace exports
