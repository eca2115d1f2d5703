#pragma once

#include <cstdint>
#include <string>

#include "shell/resource_update_procedure.hpp"

namespace Brem {

// Downloads the resources ProcedureCheckResources found, asking first on a
// carrier network, with the progress on the loading screen; changes to
// ProcedurePreload when all are there. A resource out of retries, or an
// update that ends with errors, offers retry (ProcedureSplash) or quit.
class ProcedureUpdateResources final : public ResourceUpdateProcedure {
 public:
  ProcedureUpdateResources();

  std::string_view TypeName() const noexcept override { return "ProcedureUpdateResources"; }

  // "{0} Bytes" up to "{0} EB", two decimals from KB on.
  static std::string GetByteLengthString(std::int64_t byteLength);
  // The loading screen's fraction: 1 for a total of 0.
  static float Progress(std::int64_t current, std::int64_t total);

  void StartUpdateResources(const std::string& userData) override;

 protected:
  void OnEnter(framework::Fsm& owner) override;
  std::string ProgressText(std::int64_t current, float progress) const override;
};

}  // namespace Brem
