/*
 * Runs the resource check as one state of the boot chain and picks the next. OnEnter starts the
 * check, its callback stores and logs the result, and OnUpdate waits for the completion flag
 * before it changes state.
 */
#include "shell/procedure_check_resources.hpp"

#include <exception>

#include "platform/framework/fsm.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_update_resources.hpp"

namespace Brem {

void ProcedureCheckResources::OnEnter(framework::Fsm& /*owner*/) {
  // Cleared before the check starts; a true left from an earlier entry would let OnUpdate move on
  // with old results.
  mCheckResourcesComplete = false;
  mNeedUpdateResources = false;
  mUpdateResourceCount = 0;
  mUpdateResourceTotalZipLength = 0;
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (resources == nullptr) {
    // The completion flag stays false after a stop, so OnUpdate does not leave this state.
    StopStartup("the resource check needs the resource manager");
    return;
  }
  try {
    // The callback may come during this call or later, as OnUpdate looks at the flag alone.
    resources->CheckResources(framework::ResourceComponent::CheckResourcesCallback::Make(
        [this](int moved, int removed, int count, std::int64_t length, std::int64_t zip_length) {
          OnCheckResourcesComplete(moved, removed, count, length, zip_length);
        }));
  } catch (const std::exception& error) {
    StopStartup(std::string("the resource check failed: ") + error.what());
  }
}

void ProcedureCheckResources::OnCheckResourcesComplete(int /*movedCount*/, int /*removedCount*/, int updateCount,
                                                       std::int64_t updateTotalLength,
                                                       std::int64_t updateTotalZipLength) {
  mCheckResourcesComplete = true;
  // A count of 3 leads to the update, 0 straight to the preload.
  mNeedUpdateResources = updateCount > 0;
  mUpdateResourceCount = updateCount;
  mUpdateResourceTotalZipLength = updateTotalZipLength;
  framework::Log::Info(framework::Format(
      "Check resources complete, '{0}' resources need to update, zip length is '{1}', unzip length is '{2}'.",
      updateCount, updateTotalZipLength, updateTotalLength));
}

void ProcedureCheckResources::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  if (!mCheckResourcesComplete) {
    return;
  }
  if (mNeedUpdateResources) {
    // Stored before the change of state, so that the totals are there when the next state is
    // entered.
    owner.SetInt32("UpdateResourceCount", mUpdateResourceCount);
    owner.SetInt64("UpdateResourceTotalZipLength", mUpdateResourceTotalZipLength);
    ChangeState<ProcedureUpdateResources>(owner);
  } else {
    ChangeState<ProcedurePreload>(owner);
  }
}

}  // namespace Brem
