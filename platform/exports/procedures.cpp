// Framework.FsmState, Framework.ProcedureBase, Framework.Fsm,
// Framework.FsmComponent and Framework.ProcedureComponent.

#include <string>
#include <string_view>

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/fsm_component.hpp"
#include "platform/framework/procedure_base.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// Exposes state machines and the procedure flow built on them. States are identified by class
// table, which NativeTypeOf resolves to a native type before the machine or the procedure manager
// is asked. State and procedure base classes come first, then the machine, then the two components
// that give access to machines. Machines reach scripts as handles, while their creation stays on
// the native side, since no entry here makes one.
void RegisterProcedures() {
  using framework::Fsm;
  using framework::FsmComponent;
  using framework::FsmState;
  using framework::ProcedureBase;
  using framework::ProcedureComponent;
  using scripting::TypeInfo;

  // ProcedureBase derives from FsmState, so FsmState must be registered first. That relation also
  // lets a procedure appear wherever a state is expected, as in CurrentState.
  scripting::Class<FsmState>("Framework.FsmState").Base<engine::Object>();
  scripting::Class<ProcedureBase>("Framework.ProcedureBase").Base<FsmState>();

  // States are named by their class tables: fsm:ChangeState(Brem.ProcedureLua).
  scripting::Class<Fsm>("Framework.Fsm")
      .Base<engine::Object>()
      .Property("IsRunning", &Fsm::IsRunning)
      .Property("CurrentState", &Fsm::CurrentState)
      .Property("CurrentStateTime", &Fsm::CurrentStateTime)
      .Method(
          "ChangeState",
          [](Fsm& fsm, const TypeInfo* state) { fsm.ChangeState(NativeTypeOf(state, "Fsm.ChangeState")); })
      .Method("GetState",
              [](const Fsm& fsm, const TypeInfo* state) {
                // The result is the state held by this machine for that type, or null if it has
                // none.
                return fsm.GetState(NativeTypeOf(state, "Fsm.GetState"));
              })
      .Method("HasState",
              [](const Fsm& fsm, const TypeInfo* state) {
                // Existence is defined through the same lookup that GetState uses, so the two
                // cannot disagree about a state.
                return fsm.GetState(NativeTypeOf(state, "Fsm.HasState")) != nullptr;
              })
      .Method("SetInt32", &Fsm::SetInt32)
      .Method("GetInt32", &Fsm::GetInt32)
      .Method("SetInt64", &Fsm::SetInt64)
      .Method("GetInt64", &Fsm::GetInt64)
      .Method("SetString", &Fsm::SetString)
      .Method("GetString", &Fsm::GetString)
      .Method("HasData", &Fsm::HasData)
      .Method("RemoveData", &Fsm::RemoveData);

  // GetFsm wraps the found machine in a handle instead of passing a raw pointer, since DestroyFsm
  // can end the machine while a script still keeps a reference to it. HasFsm lets a script test
  // the name first.
  ComponentClass<FsmComponent>("Framework.FsmComponent")
      .Base<framework::FrameworkComponent>()
      .Property("Count", &FsmComponent::Count)
      .Method("HasFsm", &FsmComponent::HasFsm)
      .Method("GetFsm", [](const FsmComponent& fsms,
                           std::string_view name) { return engine::Handle<Fsm>(fsms.GetFsm(name)); })
      .Method("DestroyFsm", &FsmComponent::DestroyFsm);

  // ProcedureFsm gives scripts the underlying machine as a handle, so the Fsm members above work
  // on the procedure flow too. A script changes procedure through that machine's ChangeState, as
  // this class has no such method; the current procedure and its time are read-only.
  ComponentClass<ProcedureComponent>("Framework.ProcedureComponent")
      .Base<framework::FrameworkComponent>()
      .Property(
          "ProcedureFsm",
          [](const ProcedureComponent& procedures) { return engine::Handle<Fsm>(procedures.ProcedureFsm()); })
      .Property("CurrentProcedure", &ProcedureComponent::CurrentProcedure)
      .Property("CurrentProcedureTime", &ProcedureComponent::CurrentProcedureTime)
      .Method("GetProcedure",
              [](const ProcedureComponent& procedures, const TypeInfo* procedure) {
                // The class table is resolved first, so the manager's lookup works with a native
                // type and needs no knowledge of scripts.
                return procedures.GetProcedure(NativeTypeOf(procedure, "ProcedureComponent.GetProcedure"));
              })
      .Method("HasProcedure", [](const ProcedureComponent& procedures, const TypeInfo* procedure) {
        // Asks the manager directly, unlike Fsm's HasState, which tests the result of its
        // GetState.
        return procedures.HasProcedure(NativeTypeOf(procedure, "ProcedureComponent.HasProcedure"));
      });
}

}  // namespace exports
