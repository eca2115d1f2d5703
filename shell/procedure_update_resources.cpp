/*
 * Takes over the count and compressed size that the resource check left in the state machine's
 * data, then hands the download to the shared base. OnEnter consumes those values and subscribes
 * before anything starts. StartUpdateResources follows either directly or from the carrier network
 * dialog's confirm button, and opens the loading screen that ProgressText feeds.
 */
#include "shell/procedure_update_resources.hpp"

#include "platform/framework/download_component.hpp"
#include "platform/framework/fsm.hpp"
#include "platform/framework/log.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/byte_length_text.hpp"
#include "shell/game_data_component.hpp"

namespace Brem {

namespace {

// With reportsCompletion set, the base's OnUpdate tracks the finished update once it has asked for
// the change to ProcedurePreload.
constexpr ResourceUpdateTexts kTexts{
    .startFailed = "Update resources failed: ",
    .complete = "Update resources complete with no errors.",
    .completeWithErrors = "Update resources complete with errors.",
    .retryDialogNamesFailure = false,
    .reportsCompletion = true,
};

}  // namespace

ProcedureUpdateResources::ProcedureUpdateResources() : ResourceUpdateProcedure(kTexts) {}

std::string ProcedureUpdateResources::GetByteLengthString(std::int64_t byteLength) {
  return ByteLengthText(byteLength, ByteLengthUnits::UpToEB);
}

float ProcedureUpdateResources::Progress(std::int64_t current, std::int64_t total) {
  return ProgressFraction(current, total);
}

void ProcedureUpdateResources::OnEnter(framework::Fsm& owner) {
  // Also here: a retry left by an earlier entry must not end this one.
  mNeedRetry = false;
  mUpdateResourcesComplete = false;
  // Both values are tested before either is read, so a missing one stops the start-up with nothing
  // consumed and no handlers subscribed.
  if (!owner.HasData("UpdateResourceCount") || !owner.HasData("UpdateResourceTotalZipLength")) {
    // Only ProcedureCheckResources leads here (procedure.entrance may not).
    StopStartup("ProcedureUpdateResources needs the values of ProcedureCheckResources");
    return;
  }
  mUpdateCount = owner.GetInt32("UpdateResourceCount");
  mUpdateTotalZipLength = owner.GetInt64("UpdateResourceTotalZipLength");
  // Removed once read, so a later entry cannot pass the test above with old figures.
  owner.RemoveData("UpdateResourceCount");
  owner.RemoveData("UpdateResourceTotalZipLength");
  mUpdateSuccessCount = 0;
  mUpdateLengthData.clear();
  // The screen opens only in StartUpdateResources, so no progress is drawn while the carrier
  // question is open.
  mLoadingUI = nullptr;
  SubscribeUpdates();
  StartUpdatesAfterAsking();
}

void ProcedureUpdateResources::StartUpdateResources(const std::string& /*userData*/) {
  if (GameDataComponent* data = Game::GameData.Get()) {
    mLoadingUI = data->OpenLoadingUI();
  }
  framework::Log::Info("Start update resources...");
  UpdateAllResources();
}

std::string ProcedureUpdateResources::ProgressText(std::int64_t current, float progress) const {
  const framework::DownloadComponent* download = Game::Download.Get();
  // Without a download component the speed counts as 0. It is the sixth argument of the text, one
  // more than ProcedureUpdateResource passes for the same key.
  const std::int32_t speed = TruncatedSpeed(download != nullptr ? download->CurrentSpeed() : 0.0f);
  return Localized("UpdateResource.Tips", mUpdateSuccessCount, mUpdateCount, GetByteLengthString(current),
                   GetByteLengthString(mUpdateTotalZipLength), progress, GetByteLengthString(speed));
}

}  // namespace Brem
