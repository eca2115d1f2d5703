#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/framework/event_pool.hpp"
#include "shell/loading_form.hpp"
#include "shell/procedure_base.hpp"

namespace Brem {

// Downloads the resources ProcedureCheckResources found, asking first on a
// carrier network, with the progress on the loading screen; changes to
// ProcedurePreload when all are there. A resource out of retries, or an
// update that ends with errors, offers retry (ProcedureSplash) or quit.
class ProcedureUpdateResources final : public ProcedureBase {
 public:
  // Bytes counted for one resource of this run: the downloaded length while
  // in flight, the compressed length when done.
  struct UpdateLengthData {
    explicit UpdateLengthData(std::string name) : Name(std::move(name)) {}
    std::string Name;  // fixed at creation
    int Length = 0;
  };

  std::string_view TypeName() const noexcept override { return "ProcedureUpdateResources"; }

  // "{0} Bytes" up to "{0} EB", two decimals from KB on.
  static std::string GetByteLengthString(std::int64_t byteLength);
  // The loading screen's fraction: 1 for a total of 0.
  static float Progress(std::int64_t current, std::int64_t total);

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
  void RefreshProgress();
  void OnResourceUpdateStart(const framework::GameEventArgs& e);
  void OnResourceUpdateChanged(const framework::GameEventArgs& e);
  void OnResourceUpdateSuccess(const framework::GameEventArgs& e);
  void OnResourceUpdateFailure(const framework::GameEventArgs& e);
  void OnUpdateResourcesComplete(const std::string& group, bool result);
  void OpenRetryDialog();
  UpdateLengthData* Find(const std::string& name);

  framework::EventHandler start_;
  framework::EventHandler changed_;
  framework::EventHandler success_;
  framework::EventHandler failure_;
  bool subscribed_ = false;
};

}  // namespace Brem
