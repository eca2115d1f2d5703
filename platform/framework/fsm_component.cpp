/*
 * Owns state machines by name and passes them the frame times on each Update. Callbacks of a state
 * may call back into this component, so the methods that run them first copy or detach what they
 * need from the map.
 */
#include "platform/framework/fsm_component.hpp"

#include "platform/engine/repeated_failures.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

std::shared_ptr<Fsm> FsmComponent::CreateFsm(std::string name,
                                             std::vector<std::shared_ptr<FsmState>> states) {
  // Checked before Fsm::Create, so a name already taken never runs OnInit of the new states.
  if (HasFsm(name)) {
    throw FsmError(Format("a state machine named '{0}' already exists", name));
  }
  auto fsm = Fsm::Create(name, std::move(states));
  machines_.emplace(std::move(name), fsm);
  return fsm;
}

bool FsmComponent::HasFsm(std::string_view name) const {
  return machines_.find(name) != machines_.end();
}

std::shared_ptr<Fsm> FsmComponent::GetFsm(std::string_view name) const {
  const auto found = machines_.find(name);
  return found == machines_.end() ? nullptr : found->second;
}

bool FsmComponent::DestroyFsm(std::string_view name) {
  const auto found = machines_.find(name);
  if (found == machines_.end()) {
    return false;
  }
  // This copy keeps the machine alive past the erase. As the entry goes first, a state that looks
  // the name up while leaving finds nothing.
  const auto fsm = found->second;
  machines_.erase(found);
  fsm->Shutdown();
  return true;
}

void FsmComponent::Update() {
  const auto& time = GetWorld().GetTime();
  // A copy: a state may create or destroy machines while it updates.
  std::vector<std::shared_ptr<Fsm>> running;
  running.reserve(machines_.size());
  for (const auto& [name, fsm] : machines_) {
    running.push_back(fsm);
  }
  for (const auto& fsm : running) {
    // An earlier machine in this pass may have shut this one down; the copied list still holds it.
    if (fsm->IsDestroyed()) {
      continue;
    }
    // Caught per machine, so one failure does not keep the others from updating.
    try {
      fsm->Update(time.delta_time, time.unscaled_delta_time);
    } catch (const std::exception& error) {
      engine::ReportFailure(Format("State machine '{0}' update failed: {1}", fsm->GetName(), error.what()));
    }
  }
}

void FsmComponent::OnShutdown() {
  // Detached first, so callbacks that call DestroyFsm cannot disturb the loop.
  auto machines = std::move(machines_);
  machines_.clear();
  for (auto& [name, fsm] : machines) {
    fsm->Shutdown();
  }
}

}  // namespace framework
