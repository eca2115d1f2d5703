/*
 * Runs a resource check and, if it finds anything, the download that follows, as one boot step.
 * OnEnter resets the counters, opens the loading screen, subscribes to the update events and
 * starts the check. The check's callback stores the count and compressed size, then either marks
 * the update complete or goes through the shared base to StartUpdateResources. From there the
 * base's event handlers and OnUpdate drive the progress text and the change of procedure.
 */
#include "shell/procedure_update_resource.hpp"

#include <exception>

#include "platform/framework/fsm.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/byte_length_text.hpp"
#include "shell/game_data_component.hpp"

namespace Brem {

namespace {

// The base keeps a copy of this struct, and its string views stay valid because they point at
// literals. With retryDialogNamesFailure set, the failure text goes into the retry dialog's
// message.
constexpr ResourceUpdateTexts kTexts{
    .startFailed = "Update other resources failed: ",
    .complete = "Update other resources complete with no errors.",
    .completeWithErrors = "Update other resources complete with errors.",
    .retryDialogNamesFailure = true,
    .reportsCompletion = false,
};

}  // namespace

ProcedureUpdateResource::ProcedureUpdateResource() : ResourceUpdateProcedure(kTexts) {}

std::string ProcedureUpdateResource::GetByteLengthString(std::int64_t byteLength) {
  return ByteLengthText(byteLength, ByteLengthUnits::UpToGB);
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
    // The defaults are filled in only while the dictionary is empty, and before the Localized call
    // below needs an entry from it.
    if (localization != nullptr && localization->Manager().DictionaryCount() == 0) {
      data->InitDefaultDictionary();
    }
    mLoadingUI = data->OpenLoadingUI();
  }
  if (LoadingForm* form = mLoadingUI.Get()) {
    form->SetProgress(0.0f, Localized("UpdateResource.CheckRes"), false);
  }
  // Subscribed before the check, because its callback may lead straight to the download, and a
  // missed start event would leave later events for that resource without an entry.
  SubscribeUpdates();
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (resources == nullptr) {
    StopStartup("the resource update needs the resource manager");
    return;
  }
  // An exception here ends the start-up, whereas one from UpdateAllResources offers a retry.
  try {
    resources->CheckResources(framework::ResourceComponent::CheckResourcesCallback::Make(
        [this](int /*moved*/, int /*removed*/, int count, std::int64_t length, std::int64_t zip_length) {
          OnCheckResourcesComplete(count, length, zip_length);
        }));
  } catch (const std::exception& error) {
    StopStartup(std::string("the resource check failed: ") + error.what());
  }
}

// Only the compressed size is kept; the unzipped one is just logged. A count of 0 sets the
// completion flag, so the next OnUpdate goes on with no question asked. A count of 3 with 2048
// compressed bytes starts the download, or on a carrier network first asks about 2 KB.
void ProcedureUpdateResource::OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalLength,
                                                       std::int64_t updateTotalZipLength) {
  framework::Log::Info(framework::Format(
      "Check resources complete, '{0}' resources need to update, zip length is '{1}', unzip length is '{2}'.",
      updateCount, updateTotalZipLength, updateTotalLength));
  if (LoadingForm* form = mLoadingUI.Get()) {
    form->SetProgress(1.0f, Localized("UpdateResource.CheckResDone"), false);
  }
  // Both figures must be stored before StartUpdatesAfterAsking, which puts the compressed size
  // into its question.
  mUpdateCount = updateCount;
  mUpdateTotalZipLength = updateTotalZipLength;
  if (updateCount <= 0) {
    mUpdateResourcesComplete = true;
    return;
  }
  StartUpdatesAfterAsking();
}

void ProcedureUpdateResource::StartUpdateResources(const std::string& /*userData*/) {
  framework::Log::Info("Start update resource group 'Empty' ...");
  UpdateAllResources();
}

std::string ProcedureUpdateResource::ProgressText(std::int64_t current, float progress) const {
  return Localized("UpdateResource.Tips", mUpdateSuccessCount, mUpdateCount, GetByteLengthString(current),
                   GetByteLengthString(mUpdateTotalZipLength), progress);
}

// The base part has to run, since it unsubscribes the handlers and clears the retry flag. Dropping
// the handle then leaves RefreshProgress without a form to write to.
void ProcedureUpdateResource::OnLeave(framework::Fsm& owner, bool is_shutdown) {
  ResourceUpdateProcedure::OnLeave(owner, is_shutdown);
  mLoadingUI = nullptr;
}

}  // namespace Brem
