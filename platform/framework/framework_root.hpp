#pragma once

#include "platform/engine/game_object.hpp"

namespace framework {

// Boots the framework on a scene object: routes the engine's reports to the
// log, then adds every framework component in this order, which is also their
// order of creation, registration and per-frame update (and, reversed, of
// shutdown):
//
//   Base, Setting, Localization, Config, DataNode, DataTable, FileSystem,
//   ObjectPool, Fsm, Resource, Network, WebRequest, Download, Event, Scene,
//   Sound, Entity, UI, Debugger, Procedure
//
// So in every frame the main-thread queue is drained (Base's frame-start
// hook), outside work (network, web requests, downloads) runs before the event
// pool delivers, and the procedure machine, which drives the scripts, updates
// last; at shutdown the procedure machine goes first and the event pool soon
// after. The host adds its own components (Lua, Timer, ...) after this call,
// and configures procedures on the Procedure component before the first
// frame. engine::Application must be configured first: the setting store
// reads its file from the persistent folder.
void BuildFramework(engine::GameObject& root);

}  // namespace framework
