#pragma once

// The "pb" module family: "pb", "pb.io", "pb.conv", "pb.buffer", "pb.slice".

namespace lua_pb {

// Registers the family as built-in modules of every environment created
// afterwards. Call before the first environment; later calls change nothing.
void RegisterModules();

}  // namespace lua_pb
