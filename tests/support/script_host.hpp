#pragma once

#include <string>
#include <string_view>

#include "platform/scripting/environment.hpp"

namespace test_support {

// One Lua environment over the binding and the engine's and framework's
// exports, without a framework: for tests of exports that need no
// components. REGISTER adds a folder's own exports; like every registration
// function it registers once per process however often it is called.
class ScriptHost {
 public:
  using Registration = void (*)();
  explicit ScriptHost(Registration register_exports = nullptr);

  scripting::LuaEnvironment& Env() noexcept { return env_; }
  scripting::LuaResults Run(std::string_view code);
  template <class T>
  T Eval(std::string_view code) {
    return Run(code).template As<T>();
  }
  // The message of the Lua error CODE raises; fails the test when it raises
  // none.
  std::string ErrorOf(std::string_view code);

 private:
  [[maybe_unused]] bool registered_;
  scripting::LuaEnvironment env_;
};

}  // namespace test_support
