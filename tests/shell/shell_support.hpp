#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "lua_host/lua_component.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"

namespace shell_test {

// The boot root as bremhost builds it (framework, Lua and timer components,
// the entry object, the script boot and Lua procedures) on a fed-clock world,
// over a temporary editor-mode project whose main script is MAIN.
class BootFixture {
 public:
  explicit BootFixture(std::string_view main);
  ~BootFixture();
  BootFixture(const BootFixture&) = delete;
  BootFixture& operator=(const BootFixture&) = delete;

  engine::World& World() const { return *world_; }
  Brem::LuaComponent& Lua() const;
  // Steps one frame of 16 ms; false once the world has quit.
  bool Step() const { return world_->Step(0.016f); }
  void Step(int frames) const;
  template <class T>
  T Eval(std::string_view code) const {
    return Lua().Env()->DoString(code, "=test").template As<T>();
  }
  // Lines the scripts printed, joined by spaces.
  std::string Printed() const;

 private:
  framework::ScopedLogCapture log_;
  std::filesystem::path folder_;
  std::filesystem::path previous_directory_;
  std::unique_ptr<engine::World> world_;
};

}  // namespace shell_test
