/*
 * Registers the exports a script test needs and runs Lua code in one environment, handing back
 * results or the error text.
 */
#include "tests/support/script_host.hpp"

#include <gtest/gtest.h>


#include "platform/exports/engine_and_framework.hpp"
#include "platform/scripting/lua_error.hpp"

namespace test_support {

namespace {

// Returns a value so that it can initialise registered_, which is declared before env_:
// registration is therefore done before the environment is constructed.
bool Register(ScriptHost::Registration register_exports) {
  exports::RegisterEngineAndFramework();
  if (register_exports != nullptr) {
    register_exports();
  }
  return true;
}

}  // namespace

ScriptHost::ScriptHost(Registration register_exports) : registered_(Register(register_exports)) {}

scripting::LuaResults ScriptHost::Run(std::string_view code) {
  return env_.DoString(code, "=test");
}

std::string ScriptHost::ErrorOf(std::string_view code) {
  try {
    env_.DoString(code, "=test");
  } catch (const scripting::LuaError& error) {
    return error.what();
  }
  ADD_FAILURE() << "no error from: " << code;
  return {};
}

}  // namespace test_support
