#pragma once

namespace Brem {

// Exports TimerComponent and TimerHelper to scripts. Call once, before the Lua
// environment is created, after the engine and framework exports.
void RegisterTimerExports();

}  // namespace Brem
