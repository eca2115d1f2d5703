#include "tests/support/script_host.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "platform/exports/engine_and_framework.hpp"
#include "platform/scripting/lua_error.hpp"

namespace test_support {

namespace {

// Exports are process-wide type data: each registration runs once.
bool Register(ScriptHost::Registration register_exports) {
  static std::mutex mutex;
  static std::set<ScriptHost::Registration> done;
  std::lock_guard lock(mutex);
  for (const auto registration : {&exports::RegisterEngineAndFramework, register_exports}) {
    if (registration != nullptr && done.insert(registration).second) {
      registration();
    }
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
