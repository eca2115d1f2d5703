#pragma once

#include <filesystem>
#include <optional>

#include "shell/procedure_base.hpp"

namespace Brem {

// The entrance procedure of a host that runs scripts without the resource
// boot chain: it decodes the project's script bundle (package mode; editor
// mode reads loose files), starts the Lua component's start-up sequence, and
// changes to ProcedureLua on its first update after that sequence finished.
class ProcedureScriptBoot final : public ProcedureBase {
 public:
  explicit ProcedureScriptBoot(std::optional<std::filesystem::path> bundle) : bundle_(std::move(bundle)) {}

  std::string_view TypeName() const noexcept override { return "ProcedureScriptBoot"; }

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;

 private:
  std::optional<std::filesystem::path> bundle_;
  bool started_ = false;
};

}  // namespace Brem
