/*
 * Has the resource manager initialise the packaged resources and moves on to preloading when that
 * is done. The completion callback just sets a flag, and OnUpdate, which has the state machine at
 * hand, makes the change.
 */
#include "shell/procedure_init_resources.hpp"

#include <exception>

#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/procedure_preload.hpp"

namespace Brem {

void ProcedureInitResources::OnEnter(framework::Fsm& /*owner*/) {
  // Cleared before InitResources, so a completion reported during that call is not overwritten.
  mInitResourcesComplete = false;
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (resources == nullptr) {
    StopStartup("package mode needs the resource manager");
    return;
  }
  try {
    resources->InitResources(
        framework::ResourceComponent::InitResourcesCallback::Make([this] { OnInitResourcesComplete(); }));
  } catch (const std::exception& error) {
    // Without its shipped packs the client cannot start.
    StopStartup(std::string("Init resources failed: ") + error.what());
  }
}

void ProcedureInitResources::OnInitResourcesComplete() {
  mInitResourcesComplete = true;
  framework::Log::Info("Init resources complete.");
}

void ProcedureInitResources::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  if (mInitResourcesComplete) {
    ChangeState<ProcedurePreload>(owner);
  }
}

}  // namespace Brem
