#pragma once

namespace Brem {

// Brem.LuaUIFormLogic and Brem.LuaGuiGroupHelper, for scripts and templates.
void RegisterUIFormExports();

}  // namespace Brem
