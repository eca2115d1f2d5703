#pragma once

namespace Brem {

// The boot forms' component types (for their templates) and their Lua
// exports, with DialogParams, UIFadeState and NativeUIExtension.
void RegisterBootFormExports();

}  // namespace Brem
