/*
 * Boots the scripted host the export tests run against and implements its helpers. Construction
 * registers the native types, points the application's storage at a temporary folder, builds the
 * world and framework with two procedures, and creates the Lua environment last. Teardown runs the
 * other way, Lua before world. Test code then goes through Run, or through ErrorOf when a Lua
 * error is expected.
 */
#include "tests/platform/exports/exports_support.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/routine.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/reference_pool.hpp"

namespace exports::testing_support {

namespace {

// The counter is taken by value so that the coroutine frame shares ownership and keeps it alive
// across suspensions.
engine::Routine Tick(std::shared_ptr<Counter> counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++counter->value;
    co_await engine::NextFrame();
  }
}

void RegisterTestTypes() {
  // Each ScriptHost calls this function, but the static initializer registers the types once per
  // process.
  static const bool registered = [] {
    scripting::Class<TestEvent>("Test.TestEvent")
        .Base<framework::GameEventArgs>()
        .Field("Value", &TestEvent::value)
        .Static("Create", &TestEvent::Create)
        .Constant("EventId", TestEvent::EventId());
    scripting::Class<FirstProcedure>("Test.FirstProcedure").Base<framework::ProcedureBase>();
    scripting::Class<SecondProcedure>("Test.SecondProcedure").Base<framework::ProcedureBase>();
    scripting::Class<Counter>("Test.Counter").Constructor<>().Field("value", &Counter::value);
    scripting::StaticClass("Test.Routines").Static("Tick", &Tick);
    return true;
  }();
  (void)registered;
}

}  // namespace

std::shared_ptr<TestEvent> TestEvent::Create(int value) {
  auto event = framework::ReferencePool::Acquire<TestEvent>();
  event->value = value;
  return event;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brem-exports-XXXXXX").string();
  // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer, and the
  // pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

ScriptHost::ScriptHost() {
  RegisterEngineAndFramework();
  RegisterTestTypes();
  engine::ApplicationConfig config;
  // Files go under the host's own folder, so saved settings do not leak from one test into the
  // next.
  config.persistent_data_path = folder_.Path();
  config.streaming_assets_path = folder_.Path() / "streaming";
  config.device_id = kDeviceId;
  engine::Application::Configure(config);
  engine::PlayerPrefs::SetDefaultFile(folder_.Path() / "player_prefs.json");

  world_ = std::make_unique<engine::World>();
  root_ = &world_->CreateGameObject("Framework");
  framework::BuildFramework(*root_);
  auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
  procedures->AddProcedure<FirstProcedure>();
  procedures->AddProcedure<SecondProcedure>();
  procedures->SetEntranceProcedure<FirstProcedure>();
  lua_ = std::make_unique<scripting::LuaEnvironment>();
}

ScriptHost::~ScriptHost() {
  // Lua values can refer to engine objects, so the environment goes while the world still exists.
  // The folder is the first declared member and is therefore removed last.
  lua_.reset();
  world_.reset();
}

scripting::LuaResults ScriptHost::Run(std::string_view code) {
  return lua_->DoString(code, "test");
}

std::string ScriptHost::ErrorOf(std::string_view code) {
  // Only LuaError is caught. Another exception type passes through to the test.
  try {
    lua_->DoString(code, "test");
  } catch (const scripting::LuaError& error) {
    return error.what();
  }
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned.
  ADD_FAILURE() << "no error from: " << code;
  return {};
}

}  // namespace exports::testing_support
