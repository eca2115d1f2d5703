#pragma once

#include <cstdint>

#include "shell/procedure_base.hpp"

namespace Brem {

// Has the resource manager compare the installed resources with the version
// list; changes to ProcedureUpdateResources with the amount of work, or to
// ProcedurePreload when nothing is to update.
class ProcedureCheckResources final : public ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureCheckResources"; }

  bool mCheckResourcesComplete = false;
  bool mNeedUpdateResources = false;
  int mUpdateResourceCount = 0;
  std::int64_t mUpdateResourceTotalZipLength = 0;

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;

 private:
  void OnCheckResourcesComplete(int movedCount, int removedCount, int updateCount, std::int64_t updateTotalLength,
                                std::int64_t updateTotalZipLength);
};

}  // namespace Brem
