/*
 * Collects procedures first, then builds one state machine from them in Start and drives it from
 * Update. Start builds nothing without procedures or with an entrance missing from the list; fsm_
 * then stays null, which the other methods treat as having no machine. Start also defers entering
 * through a handle to this component.
 */
#include "platform/framework/procedure_component.hpp"

#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/framework/type_name.hpp"

namespace framework {

void ProcedureComponent::AddProcedure(std::shared_ptr<ProcedureBase> procedure) {
  if (fsm_ || IsShutDown()) {
    throw FsmError("procedures are added before the procedure component starts");
  }
  procedures_.push_back(std::move(procedure));
}

void ProcedureComponent::SetEntranceProcedure(std::type_index type) {
  // Only recorded here; Start checks it against the list, so it may be set before its procedure is
  // added.
  entrance_ = type;
}

ProcedureBase* ProcedureComponent::CurrentProcedure() const noexcept {
  // The downcast holds because AddProcedure accepts nothing but ProcedureBase.
  return fsm_ ? static_cast<ProcedureBase*>(fsm_->CurrentState()) : nullptr;
}

ProcedureBase* ProcedureComponent::GetProcedure(std::type_index type) const noexcept {
  for (const auto& procedure : procedures_) {
    // Matches the exact dynamic type: a derived procedure is not found by its base class, and of
    // two with the same type the first added wins.
    if (std::type_index(typeid(*procedure)) == type) {
      return static_cast<ProcedureBase*>(procedure.get());
    }
  }
  return nullptr;
}

void ProcedureComponent::Start() {
  if (IsShutDown()) {
    return;
  }
  if (procedures_.empty()) {
    Log::Warning("Procedure component has no procedures; nothing to enter.");
    return;
  }
  if (!entrance_ || !HasProcedure(*entrance_)) {
    Log::Error(entrance_
                   ? Format("Entrance procedure {0} is not among the procedures.", DemangledName(*entrance_))
                   : std::string("Entrance procedure is invalid."));
    return;
  }
  fsm_ = Fsm::Create("Procedure", procedures_);
  // Every component starts in this frame's start phase; the entrance waits
  // until all of them have.
  GetWorld().CallAtEndOfFrame([self = engine::MakeHandle(this)] {
    if (auto component = self.Lock()) {
      component->EnterEntrance();
    }
  });
}

void ProcedureComponent::EnterEntrance() {
  // A shutdown between Start and the end of the frame leaves fsm_ null, and then nothing is
  // entered.
  if (fsm_ && !fsm_->IsDestroyed() && !fsm_->IsRunning()) {
    fsm_->Start(*entrance_);
  }
}

void ProcedureComponent::Update() {
  if (fsm_) {
    const auto& time = GetWorld().GetTime();
    fsm_->Update(time.delta_time, time.unscaled_delta_time);
  }
}

void ProcedureComponent::OnShutdown() {
  if (fsm_) {
    fsm_->Shutdown();
    fsm_.reset();
  }
}

}  // namespace framework
