#pragma once

#include <string>

#include "platform/framework/resource_component.hpp"
#include "shell/procedure_base.hpp"

namespace Brem {

// Has the resource manager fetch the version list the version check named
// (or, with all four figures -1, read the stored one), then changes to
// ProcedureCheckResources; a failure's retry goes back to
// ProcedureCheckVersion.
class ProcedureUpdateVersion final : public ProcedureBase {
 public:
  // The success and failure callbacks of a version-list update.
  struct UpdateVersionListCallbacks {
    framework::ResourceComponent::VersionListSuccessCallback success;
    framework::ResourceComponent::VersionListFailureCallback failure;
  };

  std::string_view TypeName() const noexcept override { return "ProcedureUpdateVersion"; }

  bool mUpdateVersionComplete = false;
  UpdateVersionListCallbacks mUpdateVersionListCallbacks;
  bool mReCheckVersion = false;

 protected:
  void OnInit(framework::Fsm& owner) override;
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;

 private:
  void OnUpdateVersionListSuccess(const std::string& downloadPath, const std::string& downloadUri);
  void OnUpdateVersionListFailure(const std::string& downloadUri, const std::string& errorMessage);
};

}  // namespace Brem
