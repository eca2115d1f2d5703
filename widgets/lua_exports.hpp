#pragma once

namespace Brem {

// Exports the widgets to scripts. Call once, before the Lua environment is
// created, after the engine exports.
void RegisterWidgetsExports();

}  // namespace Brem
