#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/framework/event_pool.hpp"
#include "shell/loading_form.hpp"
#include "shell/procedure_base.hpp"

namespace Brem {

// Log lines and choices that tell the resource update procedures apart in the
// part they share.
struct ResourceUpdateTexts {
  std::string_view startFailed;          // logged with the error appended
  std::string_view complete;             // logged when every pack is in
  std::string_view completeWithErrors;   // logged before the retry dialog
  bool retryDialogNamesFailure = false;  // else its message argument is ""
  bool reportsCompletion = false;        // tracks the finished update
};

// What both resource update procedures share: the download of group "", the
// bookkeeping of bytes per resource from the update events, the retry dialog
// and the change to ProcedurePreload (done) or ProcedureSplash (retry).
class ResourceUpdateProcedure : public ProcedureBase {
 public:
  // Bytes counted for one resource of this run: the downloaded length while
  // in flight, the compressed length when done.
  struct UpdateLengthData {
    explicit UpdateLengthData(std::string name) : Name(std::move(name)) {}
    std::string Name;  // fixed at creation
    int Length = 0;
  };

  bool mNeedRetry = false;
  bool mUpdateResourcesComplete = false;
  int mUpdateCount = 0;
  std::int64_t mUpdateTotalZipLength = 0;
  int mUpdateSuccessCount = 0;
  std::vector<UpdateLengthData> mUpdateLengthData;
  engine::Handle<LoadingForm> mLoadingUI;

  virtual void StartUpdateResources(const std::string& userData) = 0;

 protected:
  explicit ResourceUpdateProcedure(const ResourceUpdateTexts& texts) : texts_(texts) {}

  void OnInit(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;

  // The loading screen's text for CURRENT bytes of mUpdateTotalZipLength.
  virtual std::string ProgressText(std::int64_t current, float progress) const = 0;

  void SubscribeUpdates();
  // Asks first on a carrier network, else starts at once.
  void StartUpdatesAfterAsking();
  // Downloads group "" with the shared logging and retry on failure.
  void UpdateAllResources();

 private:
  void RefreshProgress();
  void OnResourceUpdateStart(const framework::GameEventArgs& e);
  void OnResourceUpdateChanged(const framework::GameEventArgs& e);
  void OnResourceUpdateSuccess(const framework::GameEventArgs& e);
  void OnResourceUpdateFailure(const framework::GameEventArgs& e);
  void OnUpdateResourcesComplete(bool result);
  void OpenRetryDialog(const std::string& failure);
  UpdateLengthData* Find(const std::string& name);

  ResourceUpdateTexts texts_;
  framework::EventHandler start_;
  framework::EventHandler changed_;
  framework::EventHandler success_;
  framework::EventHandler failure_;
  bool subscribed_ = false;
};

}  // namespace Brem
