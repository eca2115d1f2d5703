#pragma once

namespace Brem {

// Exports Crypt, HttpUtils and WebUtility to scripts. Call once, before the
// Lua environment is created.
void RegisterNetExports();

}  // namespace Brem
