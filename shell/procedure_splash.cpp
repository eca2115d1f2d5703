/*
 * Picks the next boot procedure by asking the base component first and the resource component
 * second; both branches and the fallback leave this procedure.
 */
#include "shell/procedure_splash.hpp"

#include "platform/framework/base_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "shell/game.hpp"
#include "shell/procedure_check_version.hpp"
#include "shell/procedure_init_resources.hpp"
#include "shell/procedure_preload.hpp"

namespace Brem {

void ProcedureSplash::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  const framework::BaseComponent* base = Game::Base.Get();
  const framework::ResourceComponent* resources = Game::Resource.Get();
  // Editor mode is tested first, so it wins even when the resource mode is Package. With editor
  // mode off, a null resource component takes the last branch, like the updatable mode.
  if (base != nullptr && base->EditorResourceMode()) {
    framework::Log::Info("Editor resource mode detected.");
    ChangeState<ProcedurePreload>(owner);
  } else if (resources != nullptr && resources->GetResourceMode() == framework::ResourceMode::Package) {
    framework::Log::Info("Package resource mode detected.");
    ChangeState<ProcedureInitResources>(owner);
  } else {
    framework::Log::Info("Updatable resource mode detected.");
    ChangeState<ProcedureCheckVersion>(owner);
  }
}

}  // namespace Brem
