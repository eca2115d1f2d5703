#pragma once

#include "shell/procedure_base.hpp"

namespace Brem {

// Chooses the way to the scripts by the resource mode, on its first update:
// editor resources go to ProcedurePreload, package mode to
// ProcedureInitResources, updatable mode to ProcedureCheckVersion. Every retry
// of the chain comes back here.
class ProcedureSplash final : public ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureSplash"; }

 protected:
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
};

}  // namespace Brem
