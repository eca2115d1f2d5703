#pragma once

namespace Brem {

// Exports SDKHelper, RuzHelper, RuzData, YolSystemTool and Quorvin.GravityHelper
// to scripts (the global namespace and Quorvin). Call once, before the Lua
// environment is created, after the engine and framework exports.
void RegisterSdkExports();

}  // namespace Brem
