#pragma once

// One Lua environment with the "pb" family for the pb fuzz targets, and the
// call of a Lua driver function on each input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/lua_pb/lua_pb.hpp"
#include "platform/scripting/environment.hpp"
#include "platform/scripting/lua_error.hpp"
#include "platform/scripting/lua_value.hpp"

namespace pb_fuzz {

// DRIVER is a chunk returning the function that takes each input.
class Host {
 public:
  explicit Host(std::string_view driver) : env_(Make()) {
    function_ = env_.DoString(driver, "=driver").As<scripting::LuaValue>(0);
  }
  void Run(const std::uint8_t* data, std::size_t size) {
    try {
      function_.Call(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const scripting::LuaError& error) {
      // Drivers catch the errors bad input may raise: anything else is a fault.
      std::fprintf(stderr, "%s\n", error.what());
      std::abort();
    }
    env_.Cleanup();
  }

 private:
  static scripting::EnvironmentOptions Make() {
    lua_pb::RegisterModules();
    scripting::EnvironmentOptions options;
    options.memory_limit = 256u << 20;
    return options;
  }
  scripting::LuaEnvironment env_;
  scripting::LuaValue function_;
};

}  // namespace pb_fuzz
