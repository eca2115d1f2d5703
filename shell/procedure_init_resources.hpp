#pragma once

#include "shell/procedure_base.hpp"

namespace Brem {

// Package mode: has the resource manager read the packs and the list shipped
// with the application, then changes to ProcedurePreload.
class ProcedureInitResources final : public ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureInitResources"; }

  bool mInitResourcesComplete = false;

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;

 private:
  void OnInitResourcesComplete();
};

}  // namespace Brem
