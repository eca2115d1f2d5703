#pragma once

namespace Brem {

// Exports the script-facing members of Tools to scripts. Call once, before
// the Lua environment is created, after the engine exports.
void RegisterToolsExports();

}  // namespace Brem
