#pragma once

#include <cstdint>
#include <string>

#include "shell/resource_update_procedure.hpp"

namespace Brem {

// The self-contained resource update, only reachable as the entrance
// procedure (procedure.entrance): it runs the resource check itself, then
// downloads the resource group "" with a five-argument progress text, and
// changes to ProcedurePreload without a report; retry goes to
// ProcedureSplash.
class ProcedureUpdateResource final : public ResourceUpdateProcedure {
 public:
  ProcedureUpdateResource();

  std::string_view TypeName() const noexcept override { return "ProcedureUpdateResource"; }

  // As ProcedureUpdateResources's, but the units stop at GB.
  static std::string GetByteLengthString(std::int64_t byteLength);

  void StartUpdateResources(const std::string& userData) override;

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;
  std::string ProgressText(std::int64_t current, float progress) const override;

 private:
  void OnCheckResourcesComplete(int updateCount, std::int64_t updateTotalLength,
                                std::int64_t updateTotalZipLength);
};

}  // namespace Brem
