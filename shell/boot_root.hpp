#pragma once

#include "platform/engine/game_object.hpp"
#include "platform/engine/world.hpp"
#include "shell/boot_plan.hpp"

namespace Brem {

// Builds the boot root of WORLD from PLAN and activates it: the framework's
// components (the JSON slot filled with LitJsonHelper), the procedures and
// their entrance, the Lua, timer and game data components (with the XML
// dictionary parser installed), then the entry object Game, which fills its
// registry before its first update, and SDKHelper, which initialises the SDK
// after that. The root is named "Game", the object the SDK sends its messages
// to. The root is built inactive, so every component exists before the first
// creation notification. The plan's settings must be applied.
engine::GameObject& BuildBootRoot(engine::World& world, const BootPlan& plan);

}  // namespace Brem
