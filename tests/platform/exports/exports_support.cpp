/*
 * Exports the test types to Lua and builds the host in which the export tests run their scripts. A
 * host boots the framework, then starts the script environment with RegisterTestTypes, and last
 * adds the two procedures. All registrations sit behind one RegisterOnce call, so a new host for
 * each test does not repeat them.
 */
#include "tests/platform/exports/exports_support.hpp"

#include "platform/engine/component_types.hpp"
#include "platform/engine/routine.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/reference_pool.hpp"

namespace exports_test {

namespace {

// The coroutine keeps its own copy of the shared pointer, so the counter stays alive between
// frames even if the script drops it.
engine::Routine Tick(std::shared_ptr<Counter> counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++counter->value;
    co_await engine::NextFrame();
  }
}

void RegisterTypes() {
  scripting::Class<TestEvent>("Test.TestEvent")
      .Base<framework::GameEventArgs>()
      .Field("Value", &TestEvent::value)
      .Static("Create", &TestEvent::Create)
      .Constant("EventId", TestEvent::EventId());
  scripting::Class<FirstProcedure>("Test.FirstProcedure").Base<framework::ProcedureBase>();
  scripting::Class<SecondProcedure>("Test.SecondProcedure").Base<framework::ProcedureBase>();
  scripting::Class<Counter>("Test.Counter").Constructor<>().Field("value", &Counter::value);
  scripting::StaticClass("Test.Routines").Static("Tick", &Tick);
  exports::ComponentClass<Tally>("Test.Tally").Base<engine::Component>().Field("awakes", &Tally::awakes);
  exports::ComponentClass<Unlisted>("Test.Unlisted").Base<engine::Component>();
  // Only Tally is entered here; Unlisted is left out so that AddComponent has an exported
  // component to refuse.
  engine::ComponentTypes::Register<Tally>("Test.Tally").Base<engine::Component>();
}

void RegisterTestTypes() {
  scripting::RegisterOnce([] { RegisterTypes(); });
}

}  // namespace

std::shared_ptr<TestEvent> TestEvent::Create(int value) {
  auto event = framework::ReferencePool::Acquire<TestEvent>();
  event->value = value;
  return event;
}

ExportsHost::ExportsHost() : framework_(kDeviceId), script_(RegisterTestTypes) {
  auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
  procedures->AddProcedure<FirstProcedure>();
  procedures->AddProcedure<SecondProcedure>();
  // This only names the entrance; it is entered once the world steps.
  procedures->SetEntranceProcedure<FirstProcedure>();
}

}  // namespace exports_test
