#include "shell/procedure_update_resource.hpp"

#include <algorithm>
#include <exception>
#include <limits>

#include "platform/engine/application.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_update_events.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/byte_length_text.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/resource_update_handlers.hpp"

namespace Brem {

std::string ProcedureUpdateResource::GetByteLengthString(std::int64_t byteLength) {
  return ByteLengthText(byteLength, ByteLengthUnits::UpToGB);
}

void ProcedureUpdateResource::OnInit(framework::Fsm& /*owner*/) {
  start_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateStart(e); });
  changed_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateChanged(e); });
  success_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateSuccess(e); });
  failure_ = MakeEventHandler([this](const framework::GameEventArgs& e) { OnResourceUpdateFailure(e); });
}

void ProcedureUpdateResource::OnEnter(framework::Fsm& /*owner*/) {
  mNeedRetry = false;
  mUpdateResourcesComplete = false;
  mUpdateCount = 0;
  mUpdateTotalZipLength = 0;
  mUpdateSuccessCount = 0;
  mUpdateLengthData.clear();
  if (GameDataComponent* data = Game::GameData.Get()) {
    // As the entrance it comes before ProcedureLaunch has read the dictionary.
    const framework::LocalizationComponent* localization = Game::Localization.Get();
    if (localization != nullptr && localization->Manager().DictionaryCount() == 0) {
      data->InitDefaultDictionary();
    }
    mLoadingUI = data->OpenLoadingUI();
  }
  if (LoadingForm* form = mLoadingUI.Get()) {
    form->SetProgress(0.0f, Localized("UpdateResource.CheckRes"), false);
  }
  subscribed_ = SubscribeResourceUpdates(start_, changed_, success_, failure_);
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (resources == nullptr) {
    StopStartup("the resource update needs the resource manager");
    return;
  }
  try {
    resources->CheckResources(framework::ResourceComponent::CheckResourcesCallback::Make(
        [this](int /*moved*/, int /*removed*/, int count, std::int64_t length, std::int64_t zip_length) {
          OnCheckResourcesComplete(count, length, zip_length);
        }));
  } catch (const std::exception& error) {
    StopStartup(std::string("the resource check failed: ") + error.what());
  }
}

void ProcedureUpdateResource::OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalLength,
                                                       std::int64_t updateTotalZipLength) {
  framework::Log::Info(framework::Format(
      "Check resources complete, '{0}' resources need to update, zip length is '{1}', unzip length is '{2}'.",
      updateCount, updateTotalZipLength, updateTotalLength));
  if (LoadingForm* form = mLoadingUI.Get()) {
    form->SetProgress(1.0f, Localized("UpdateResource.CheckResDone"), false);
  }
  mUpdateCount = updateCount;
  mUpdateTotalZipLength = updateTotalZipLength;
  if (updateCount <= 0) {
    mUpdateResourcesComplete = true;
    return;
  }
  if (engine::Application::Facts()->reachability == engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
    auto params = std::make_shared<DialogParams>();
    params->Mode = 2;
    params->Title = Localized("UpdateResourceViaCarrierDataNetwork.Title");
    params->Message = Localized("UpdateResourceViaCarrierDataNetwork.Message", mUpdateTotalZipLength / 1024, "KB");
    params->ConfirmText = Localized("UpdateButton");
    params->OnClickConfirm =
        DialogAction::Make([this](const std::string& user_data) { StartUpdateResources(user_data); });
    params->CancelText = Localized("QuitButton");
    params->OnClickCancel = QuitAfterFailureAction("the resource update over the carrier network was declined");
    OpenBootDialog(params);
    return;
  }
  StartUpdateResources({});
}

void ProcedureUpdateResource::StartUpdateResources(const std::string& /*userData*/) {
  framework::Log::Info("Start update resource group 'Empty' ...");
  framework::ResourceComponent* resources = Game::Resource.Get();
  try {
    if (resources == nullptr) {
      throw std::logic_error("there is no resource manager");
    }
    resources->UpdateResources("", framework::ResourceComponent::UpdateResourcesCallback::Make(
                                       [this](const std::string& group, bool result) {
                                         OnUpdateResourcesComplete(group, result);
                                       }));
  } catch (const std::exception& error) {
    framework::Log::Warning(std::string("Update other resources failed: ") + error.what());
    OpenRetryDialog(error.what());
  }
}

ProcedureUpdateResource::UpdateLengthData* ProcedureUpdateResource::Find(const std::string& name) {
  const auto found = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                                  [&name](const UpdateLengthData& data) { return data.Name == name; });
  return found != mUpdateLengthData.end() ? &*found : nullptr;
}

void ProcedureUpdateResource::OnResourceUpdateStart(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
    data->Length = 0;
    RefreshProgress();
    return;
  }
  mUpdateLengthData.emplace_back(args.Name);
}

void ProcedureUpdateResource::OnResourceUpdateChanged(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  if (UpdateLengthData* data = Find(args.Name)) {
    data->Length = static_cast<int>(std::clamp<std::int64_t>(args.CurrentLength, 0, std::numeric_limits<int>::max()));
    RefreshProgress();
    return;
  }
  framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
}

void ProcedureUpdateResource::OnResourceUpdateSuccess(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateEventArgs&>(e);
  framework::Log::Info(framework::Format("Update resource '{0}' success.", args.Name));
  if (UpdateLengthData* data = Find(args.Name)) {
    data->Length = args.ZipLength;
    ++mUpdateSuccessCount;
    RefreshProgress();
    return;
  }
  framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
}

void ProcedureUpdateResource::OnResourceUpdateFailure(const framework::GameEventArgs& e) {
  const auto& args = static_cast<const framework::ResourceUpdateFailureEventArgs&>(e);
  const std::string text =
      framework::Format("Update resource '{0}' failure from '{1}' with error message '{2}', retry count '{3}'.",
                        args.Name, args.DownloadUri, args.ErrorMessage, std::to_string(args.RetryCount));
  if (args.RetryCount < args.TotalRetryCount) {
    framework::Log::Info(text);
    const auto found = std::find_if(mUpdateLengthData.begin(), mUpdateLengthData.end(),
                                    [&args](const UpdateLengthData& data) { return data.Name == args.Name; });
    if (found == mUpdateLengthData.end()) {
      framework::Log::Warning(framework::Format("Update resource '{0}' is invalid.", args.Name));
      return;
    }
    mUpdateLengthData.erase(found);
    RefreshProgress();
    return;
  }
  framework::Log::Warning(text);
  OpenRetryDialog(text);
}

void ProcedureUpdateResource::OnUpdateResourcesComplete(const std::string& /*group*/, bool result) {
  if (result) {
    mUpdateResourcesComplete = true;
    framework::Log::Info("Update other resources complete with no errors.");
    return;
  }
  framework::Log::Warning("Update other resources complete with errors.");
  OpenRetryDialog("0");
}

void ProcedureUpdateResource::OpenRetryDialog(const std::string& message) {
  auto params = std::make_shared<DialogParams>();
  params->Mode = 2;
  params->Title = Localized("UpdateResource.FailureTitle");
  params->Message = Localized("UpdateResource.Message", message);
  params->ConfirmText = Localized("RetryButton");
  params->OnClickConfirm = DialogAction::Make([this](const std::string& /*user_data*/) { mNeedRetry = true; });
  params->CancelText = Localized("QuitButton");
  params->OnClickCancel = QuitAfterFailureAction("the resource update failed");
  OpenBootDialog(params);
}

void ProcedureUpdateResource::RefreshProgress() {
  LoadingForm* form = mLoadingUI.Get();
  if (form == nullptr) {
    return;
  }
  std::int64_t current = 0;
  for (const UpdateLengthData& data : mUpdateLengthData) {
    current += data.Length;
  }
  const float progress = ProgressFraction(current, mUpdateTotalZipLength);
  form->SetProgress(progress,
                    Localized("UpdateResource.Tips", mUpdateSuccessCount, mUpdateCount, GetByteLengthString(current),
                              GetByteLengthString(mUpdateTotalZipLength), progress),
                    false);
}

void ProcedureUpdateResource::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  if (mNeedRetry) {
    if (framework::ResourceComponent* resources = Game::Resource.Get()) {
      resources->StopUpdates();
    }
    ChangeState<ProcedureSplash>(owner);
  } else if (mUpdateResourcesComplete) {
    ChangeState<ProcedurePreload>(owner);
  }
}

void ProcedureUpdateResource::OnLeave(framework::Fsm& /*owner*/, bool /*is_shutdown*/) {
  mNeedRetry = false;
  mLoadingUI = nullptr;
  if (subscribed_) {
    UnsubscribeResourceUpdates(start_, changed_, success_, failure_);
    subscribed_ = false;
  }
}

}  // namespace Brem
