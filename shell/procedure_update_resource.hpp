#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/framework/event_pool.hpp"
#include "shell/loading_form.hpp"
#include "shell/procedure_base.hpp"
#include "shell/procedure_update_resources.hpp"

namespace Brem {

// The self-contained resource update, only reachable as the entrance
// procedure (procedure.entrance): it runs the resource check itself, then
// downloads the resource group "" with a five-argument progress text, and
// changes to ProcedurePreload without a report; retry goes to
// ProcedureSplash.
class ProcedureUpdateResource final : public ProcedureBase {
 public:
  using UpdateLengthData = ProcedureUpdateResources::UpdateLengthData;

  std::string_view TypeName() const noexcept override { return "ProcedureUpdateResource"; }

  // As ProcedureUpdateResources's, but the units stop at GB.
  static std::string GetByteLengthString(std::int64_t byteLength);

  bool mNeedRetry = false;
  bool mUpdateResourcesComplete = false;
  int mUpdateCount = 0;
  std::int64_t mUpdateTotalZipLength = 0;
  int mUpdateSuccessCount = 0;
  std::vector<UpdateLengthData> mUpdateLengthData;
  engine::Handle<LoadingForm> mLoadingUI;

  void StartUpdateResources(const std::string& userData);

 protected:
  void OnInit(framework::Fsm& owner) override;
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;

 private:
  void OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalLength, std::int64_t updateTotalZipLength);
  void RefreshProgress();
  void OnResourceUpdateStart(const framework::GameEventArgs& e);
  void OnResourceUpdateChanged(const framework::GameEventArgs& e);
  void OnResourceUpdateSuccess(const framework::GameEventArgs& e);
  void OnResourceUpdateFailure(const framework::GameEventArgs& e);
  void OnUpdateResourcesComplete(const std::string& group, bool result);
  void OpenRetryDialog(const std::string& message);
  UpdateLengthData* Find(const std::string& name);

  framework::EventHandler start_;
  framework::EventHandler changed_;
  framework::EventHandler success_;
  framework::EventHandler failure_;
  bool subscribed_ = false;
};

}  // namespace Brem
