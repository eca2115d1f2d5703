#pragma once

#include <string>

#include "shell/procedure_base.hpp"

namespace Brem {

// The last boot procedure: loads the script bundle (package and updatable
// modes; editor mode reads loose files), starts the Lua component's start-up
// sequence and changes to ProcedureLua once it has finished. A bundle that
// does not load shows the network-failure dialog, whose retry goes back to
// ProcedureSplash.
class ProcedurePreload final : public ProcedureBase {
 public:
  // The bundle's asset name in the resources.
  static constexpr const char* kBundleAsset = "Lua/game_lua/brem_lua/main.lua";

  std::string_view TypeName() const noexcept override { return "ProcedurePreload"; }

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;

 private:
  void StartLua();
  void OnBundleFailed(const std::string& message);

  bool started_ = false;
  bool retry_ = false;
  int load_serial_ = 0;
};

}  // namespace Brem
