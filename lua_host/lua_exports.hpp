#pragma once

namespace scripting {
class StaticClass;
}

namespace Brem {

// The loading operations of UIExtension, added where the class is
// registered.
void AddUIExtensionLoadingMembers(scripting::StaticClass& type);

// Exports the Lua host's classes to scripts. Call once, before the Lua
// environment is created, after the engine and framework exports.
void RegisterLuaHostExports();

}  // namespace Brem
