/*
 * Pairs the script-visible name of each module with its opener and hands the pairs to the
 * scripting layer; no opener runs here.
 */
#include "platform/lua_pb/lua_pb.hpp"

#include "platform/lua_pb/module.hpp"
#include "platform/scripting/builtin_modules.hpp"

namespace lua_pb {

void RegisterModules() {
  scripting::RegisterBuiltinModule("pb", OpenPb);
  scripting::RegisterBuiltinModule("pb.io", OpenIo);
  scripting::RegisterBuiltinModule("pb.conv", OpenConv);
  scripting::RegisterBuiltinModule("pb.buffer", OpenBuffer);
  scripting::RegisterBuiltinModule("pb.slice", OpenSlice);
}

}  // namespace lua_pb
