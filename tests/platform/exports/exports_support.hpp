#pragma once

// A scripted host for the export tests: the exports and a few test types
// registered, the framework booted on "Framework" with two test procedures,
// and one Lua environment.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/world.hpp"
#include "platform/framework/game_event_args.hpp"
#include "platform/framework/procedure_base.hpp"
#include "platform/scripting/scripting.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/script_host.hpp"

namespace exports_test {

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

// Test.Tally: a component scripts may add (it is in the registry of component
// types); Test.Unlisted: an exported component that is not.
struct Tally final : engine::Component {
  int awakes = 0;
  void Awake() override { ++awakes; }
};
struct Unlisted final : engine::Component {};

class ExportsHost {
 public:
  static constexpr const char* kDeviceId = "exports-tests";

  ExportsHost();

  engine::World& World() noexcept { return framework_.World(); }
  engine::GameObject& Root() noexcept { return framework_.Root(); }
  scripting::LuaEnvironment& Lua() noexcept { return script_.Env(); }
  const std::filesystem::path& PersistentFolder() const noexcept { return framework_.PersistentFolder(); }

  scripting::LuaResults Run(std::string_view code) { return script_.Run(code); }
  // The message of the Lua error the code raises; fails the test when it
  // raises none.
  std::string ErrorOf(std::string_view code) { return script_.ErrorOf(code); }

 private:
  test_support::FrameworkRoot framework_;
  test_support::ScriptHost script_;
};

}  // namespace exports_test
