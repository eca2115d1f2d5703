#pragma once

#include "platform/scripting/lua_value.hpp"
#include "shell/procedure_base.hpp"

namespace Brem {

// The state in which the game runs for good: it forwards enter, every frame's
// update, leave and destroy to the main script's globals "ClientEnter",
// "ClientUpdate", "ClientLeave" and "ClientDestroy". Errors those raise are not
// caught here.
class ProcedureLua final : public ProcedureBase {
 public:
  std::string_view TypeName() const noexcept override { return "ProcedureLua"; }

  // Leaves and enters this procedure again, so the scripts restart their
  // top-level state.
  void ChangeLuaState(framework::Fsm& procedureOwner);

  bool isEntered = false;
  scripting::LuaValue luaOnEnter;
  scripting::LuaValue luaOnLeave;
  scripting::LuaValue luaOnUpdate;
  scripting::LuaValue luaonDestroy;

 protected:
  void OnEnter(framework::Fsm& owner) override;
  void OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) override;
  void OnLeave(framework::Fsm& owner, bool is_shutdown) override;
  void OnDestroy(framework::Fsm& owner) override;

 private:
  void LookUpGlobals();
};

}  // namespace Brem
