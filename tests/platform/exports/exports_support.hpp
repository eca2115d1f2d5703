#pragma once

// A scripted host for the export tests: the exports and a few test types
// registered, a fed-clock world with the framework booted on "Framework", and
// one Lua environment.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/engine/world.hpp"
#include "platform/framework/game_event_args.hpp"
#include "platform/framework/procedure_base.hpp"
#include "platform/scripting/scripting.hpp"

namespace exports::testing_support {

// Test.TestEvent: an event record scripts create and fire.
class TestEvent final : public framework::GameEventArgs {
 public:
  static int EventId() { return framework::EventIdOf<TestEvent>(); }
  static std::shared_ptr<TestEvent> Create(int value);
  int Id() const override { return EventId(); }
  void Clear() override { value = 0; }

  int value = 0;
};

// Test.FirstProcedure (the entrance) and Test.SecondProcedure.
class FirstProcedure final : public framework::ProcedureBase {};
class SecondProcedure final : public framework::ProcedureBase {};

// Test.Counter, and Test.Routines.Tick(counter, frames): a routine that adds
// one to the counter in each of `frames` frames.
struct Counter {
  int value = 0;
};

// A fresh folder under the system's temporary folder, removed with the guard.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

class ScriptHost {
 public:
  static constexpr const char* kDeviceId = "exports-tests";

  ScriptHost();
  ~ScriptHost();

  engine::World& World() noexcept { return *world_; }
  engine::GameObject& Root() noexcept { return *root_; }
  scripting::LuaEnvironment& Lua() noexcept { return *lua_; }
  const std::filesystem::path& PersistentFolder() const noexcept { return folder_.Path(); }

  scripting::LuaResults Run(std::string_view code);
  // The message of the Lua error the code raises; fails the test when it
  // raises none.
  std::string ErrorOf(std::string_view code);

 private:
  TempFolder folder_;
  std::unique_ptr<engine::World> world_;
  engine::GameObject* root_ = nullptr;
  std::unique_ptr<scripting::LuaEnvironment> lua_;
};

}  // namespace exports::testing_support
