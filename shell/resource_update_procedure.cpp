/*
 * Downloads resources and turns the update events into progress on the loading screen. A derived
 * class sets the count and total size, calls SubscribeUpdates and then StartUpdatesAfterAsking,
 * which leads to its own StartUpdateResources and back to UpdateAllResources. Event handlers keep
 * one entry per resource in mUpdateLengthData, and RefreshProgress adds the entries up. The
 * completion callback and the retry dialog only set flags; OnUpdate reads them and changes the
 * procedure, and OnLeave undoes the subscription.
 */
#include "shell/resource_update_procedure.hpp"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/engine/application.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_update_events.hpp"
#include "platform/framework/text_format.hpp"
#include "sdk/ruz_helper.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/byte_length_text.hpp"
#include "shell/game.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/resource_update_handlers.hpp"

namespace Brem {

// Built once and kept, so that OnLeave can unsubscribe the same handlers that were subscribed.
// They capture this procedure by pointer, so it must not be destroyed while they are subscribed.
void ResourceUpdateProcedure::OnInit(framework::Fsm& /*owner*/) {
  start_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateStart(e); });
  changed_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateChanged(e); });
  success_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateSuccess(e); });
  failure_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateFailure(e); });
}

void ResourceUpdateProcedure::SubscribeUpdates() {
  // False when there is no event component, in which case OnLeave has nothing to undo.
  subscribed_ = SubscribeResourceUpdates(start_, changed_, success_, failure_);
}

// Needs mUpdateTotalZipLength to be set already. On a carrier network nothing starts until the
// dialog is confirmed; declining it quits.
void ResourceUpdateProcedure::StartUpdatesAfterAsking() {
  if (engine::Application::Facts()->reachability ==
      engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
    auto params = std::make_shared<DialogParams>();
    params->Mode = 2;
    params->Title = Localized("UpdateResourceViaCarrierDataNetwork.Title");
    // Whole kilobytes, rounded down: 2560000 bytes are shown as 2500, and anything under 1024 as
    // 0.
    params->Message =
        Localized("UpdateResourceViaCarrierDataNetwork.Message", mUpdateTotalZipLength / 1024, "KB");
    params->ConfirmText = Localized("UpdateButton");
    params->OnClickConfirm =
        DialogAction::Make([this](const std::string& user_data) { StartUpdateResources(user_data); });
    params->CancelText = Localized("QuitButton");
    params->OnClickCancel =
        QuitAfterFailureAction("the resource update over the carrier network was declined");
    OpenBootDialog(params);
    return;
  }
  StartUpdateResources({});
}

void ResourceUpdateProcedure::UpdateAllResources() {
  framework::ResourceComponent* resources = Game::Resource.Get();
  try {
    // Thrown here so that a missing manager is logged and offered for retry like an error from
    // UpdateResources itself.
    if (resources == nullptr) {
      throw std::logic_error("there is no resource manager");
    }
    resources->UpdateResources(
        "", framework::ResourceComponent::UpdateResourcesCallback::Make(
                [this](const std::string& /*group*/, bool result) { OnUpdateResourcesComplete(result); }));
  } catch (const std::exception& error) {
    framework::Log::Warning(std::string(texts_.startFailed) + error.what());
    OpenRetryDialog(error.what());
  }
}

// The returned pointer is good only until an entry is added to or erased from the vector. Null
// means that no start event has been counted for the name.
ResourceUpdateProcedure::UpdateLengthData* ResourceUpdateProcedure::Find(const std::string& name) {
  const auto found = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                                  [&name](const UpdateLengthData& data) { return data.Name == name; });
  return found != mUpdateLengthData.end() ? &*found : nullptr;
}

void ResourceUpdateProcedure::OnResourceUpdateStart(const framework::GameEventArgs& e) {
  // This cast is not checked at run time. It relies on each handler being subscribed under the
  // matching event id.
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
    data->Length = 0;
    RefreshProgress();
    return;
  }
  // The entry starts at 0 bytes, so the sum is unchanged and the screen needs no refresh.
  mUpdateLengthData.emplace_back(args.Name);
}

void ResourceUpdateProcedure::OnResourceUpdateChanged(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    // The event's length is 64 bits wide but the entry holds an int. A length of 3000000000 is
    // stored as 2147483647, and a negative one as 0.
    data->Length =
        static_cast<int>(std::clamp<std::int64_t>(args.CurrentLength, 0, std::numeric_limits<int>::max()));
    RefreshProgress();
    return;
  }
  framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
}

void ResourceUpdateProcedure::OnResourceUpdateSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  framework::Log::Info(framework::Format("Update resource '{0}' success.", args.Name));
  if (UpdateLengthData* data = Find(args.Name)) {
    // The compressed length replaces the running count, so finished entries add up in the same
    // unit as mUpdateTotalZipLength.
    data->Length = args.ZipLength;
    ++mUpdateSuccessCount;
    RefreshProgress();
    return;
  }
  framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
}

void ResourceUpdateProcedure::OnResourceUpdateFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateFailureEventArgs&>(e);
  const std::string text = framework::Format(
      "Update resource '{0}' failure from '{1}' with error message '{2}', retry count '{3}'.", args.Name,
      args.DownloadUri, args.ErrorMessage, std::to_string(args.RetryCount));
  // Attempts remain while the count is below the total: with a total of 3, counts 0 to 2 are only
  // logged, and 3 opens the retry dialog.
  if (args.RetryCount < args.TotalRetryCount) {
    framework::Log::Info(text);
    const auto found = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                                    [&args](const UpdateLengthData& data) { return data.Name == args.Name; });
    if (found == mUpdateLengthData.end()) {
      framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
      return;
    }
    // The bytes of the failed attempt leave the sum, so progress can go backwards. Without the
    // erase, the start event of the next attempt would find the old entry and be logged as
    // invalid.
    mUpdateLengthData.erase(found);
    RefreshProgress();
    return;
  }
  framework::Log::Warning(text);
  OpenRetryDialog(text);
}

// Success only sets the flag, and the next OnUpdate makes the change. Errors leave the flag unset,
// so the procedure stays here until the dialog is answered.
void ResourceUpdateProcedure::OnUpdateResourcesComplete(bool result) {
  if (result) {
    mUpdateResourcesComplete = true;
    framework::Log::Info(texts_.complete);
    return;
  }
  framework::Log::Warning(texts_.completeWithErrors);
  OpenRetryDialog("0");
}

void ResourceUpdateProcedure::OpenRetryDialog(const std::string& failure) {
  auto params = std::make_shared<DialogParams>();
  params->Mode = 2;
  params->Title = Localized("UpdateResource.FailureTitle");
  params->Message =
      Localized("UpdateResource.Message", texts_.retryDialogNamesFailure ? failure : std::string());
  params->ConfirmText = Localized("RetryButton");
  // The dialog's callback has no state machine to work with, so it leaves a flag for OnUpdate.
  params->OnClickConfirm =
      DialogAction::Make([this](const std::string& /*user_data*/) { mNeedRetry = true; });
  params->CancelText = Localized("QuitButton");
  params->OnClickCancel = QuitAfterFailureAction("the resource update failed");
  OpenBootDialog(params);
}

void ResourceUpdateProcedure::RefreshProgress() {
  LoadingForm* form = mLoadingUI.Get();
  if (form == nullptr) {
    return;
  }
  // Summed in 64 bits, since several int lengths together can exceed an int. Entries of 300 and
  // 200 with a total of 1000 give ProgressFraction 500 and 1000.
  std::int64_t current = 0;
  for (const UpdateLengthData& data : mUpdateLengthData) {
    current += data.Length;
  }
  const float progress = ProgressFraction(current, mUpdateTotalZipLength);
  form->SetProgress(progress, ProgressText(current, progress), false);
}

void ResourceUpdateProcedure::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  // Retry is tested first, so it wins if the update has also completed by then.
  if (mNeedRetry) {
    // A retry while packs still download stops them first.
    if (framework::ResourceComponent* resources = Game::Resource.Get()) {
      resources->StopUpdates();
    }
    ChangeState<ProcedureSplash>(owner);
  } else if (mUpdateResourcesComplete) {
    ChangeState<ProcedurePreload>(owner);
    if (texts_.reportsCompletion) {
      RuzHelper::trackResouceUpdateComplete();
    }
  }
}

void ResourceUpdateProcedure::OnLeave(framework::Fsm& /*owner*/, bool /*is_shutdown*/) {
  mNeedRetry = false;
  // OnEnter of a derived class may return before subscribing, so the flag decides whether there is
  // anything to remove. Clearing it keeps a second call from unsubscribing again.
  if (subscribed_) {
    UnsubscribeResourceUpdates(start_, changed_, success_, failure_);
    subscribed_ = false;
  }
}

}  // namespace Brem
