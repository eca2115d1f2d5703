#pragma once

#include "platform/engine/game_object.hpp"

namespace framework {

// Boots the framework on a scene object: routes the engine's reports to the
// log, then adds every framework manager in the order of the managers' table
// (platform/framework/managers.hpp). The host adds its own components (Lua,
// Timer, ...) after this call, and configures procedures on the Procedure
// component before the first frame. engine::Application must be configured first: the setting store
// reads its file from the persistent folder.
void BuildFramework(engine::GameObject& root);

}  // namespace framework
