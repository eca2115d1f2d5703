/*
 * Starts the fetch of the version list and waits for its outcome. OnEnter collects four figures
 * from the state machine's data and passes them on with the two callbacks built in OnInit. The
 * callbacks do not change the procedure themselves: success sets a flag, and failure opens a
 * dialog whose retry sets another. OnUpdate polls both flags and makes the change.
 */
#include "shell/procedure_update_version.hpp"

#include <exception>

#include "platform/framework/fsm.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/procedure_check_resources.hpp"
#include "shell/procedure_check_version.hpp"

namespace Brem {

namespace {

// The order matters: OnEnter reads the values by index and passes them to UpdateVersionList in
// this order. The same table drives the removal afterwards, so a name added here also needs room
// in the values array and in the loop's bound.
constexpr const char* kVersionListNames[] = {"VersionListLength", "VersionListHashCode", "VersionListZipLength",
                                             "VersionListZipHashCode"};

}  // namespace

// The callbacks capture this procedure by pointer, so it must outlive any version list update
// still running.
void ProcedureUpdateVersion::OnInit(framework::Fsm& /*owner*/) {
  mUpdateVersionListCallbacks.success = framework::ResourceComponent::VersionListSuccessCallback::Make(
      [this](const std::string& path, const std::string& uri) { OnUpdateVersionListSuccess(path, uri); });
  mUpdateVersionListCallbacks.failure = framework::ResourceComponent::VersionListFailureCallback::Make(
      [this](const std::string& uri, const std::string& message) { OnUpdateVersionListFailure(uri, message); });
}

void ProcedureUpdateVersion::OnEnter(framework::Fsm& owner) {
  // Cleared before the request, so an outcome from an earlier entry cannot trigger a change in
  // this one.
  mUpdateVersionComplete = false;
  mReCheckVersion = false;
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!owner.HasData(kVersionListNames[i])) {
      // Only ProcedureCheckVersion leads here (procedure.entrance may not).
      StopStartup(std::string("ProcedureUpdateVersion needs the value \"") + kVersionListNames[i] +
                  "\" of ProcedureCheckVersion");
      return;
    }
    values[i] = owner.GetInt32(kVersionListNames[i]);
  }
  framework::ResourceComponent* resources = Game::Resource.Get();
  try {
    // Thrown inside the try block so that a missing manager reaches the same failure dialog as a
    // failed request.
    if (resources == nullptr) {
      throw std::logic_error("there is no resource manager");
    }
    resources->UpdateVersionList(values[0], values[1], values[2], values[3], mUpdateVersionListCallbacks.success,
                                 mUpdateVersionListCallbacks.failure);
  } catch (const std::exception& error) {
    // The same way on as a failed download.
    OnUpdateVersionListFailure(resources != nullptr ? resources->UpdatePrefixUri() : "", error.what());
  }
  // Reached after a thrown error as well as after a normal call. A value left behind would pass
  // the HasData test on the next entry and be used again.
  for (const char* name : kVersionListNames) {
    owner.RemoveData(name);
  }
}

void ProcedureUpdateVersion::OnUpdateVersionListSuccess(const std::string& /*downloadPath*/,
                                                        const std::string& downloadUri) {
  mUpdateVersionComplete = true;
  framework::Log::Info(framework::Format("Update version list from '{0}' success.", downloadUri));
}

void ProcedureUpdateVersion::OnUpdateVersionListFailure(const std::string& downloadUri,
                                                        const std::string& errorMessage) {
  framework::Log::Warning(framework::Format(
      "获取version list文件失败,Update latest version list from '{0}' failure, error message '{1}.", downloadUri,
      errorMessage));
  // Confirming only sets the flag, because the state machine needed for the change is at hand in
  // OnUpdate, not here.
  OpenNetworkFailureDialog(errorMessage,
                           DialogAction::Make([this](const std::string& /*user_data*/) { mReCheckVersion = true; }));
}

void ProcedureUpdateVersion::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  // A requested retry is looked at before completion. While neither flag is set, the procedure
  // just waits.
  if (mReCheckVersion) {
    ChangeState<ProcedureCheckVersion>(owner);
  } else if (mUpdateVersionComplete) {
    ChangeState<ProcedureCheckResources>(owner);
  }
}

}  // namespace Brem
