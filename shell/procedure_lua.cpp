/*
 * Hands the running game over to the main script by calling its global functions from the state's
 * own callbacks. The functions are looked up on the first entry and kept until OnDestroy, and
 * isEntered holds updates back until entering has finished.
 */
#include "shell/procedure_lua.hpp"

#include <stdexcept>

#include "lua_host/lua_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "shell/boot_chain_support.hpp"

namespace Brem {

void ProcedureLua::ChangeLuaState(framework::Fsm& procedureOwner) {
  ChangeState<ProcedureLua>(procedureOwner);
}

void ProcedureLua::LookUpGlobals() {
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  if (lua == nullptr || lua->Env() == nullptr) {
    throw std::runtime_error("ProcedureLua: the Lua environment is not running");
  }
  const auto& env = lua->Env();
  luaOnEnter = env->GetGlobal("ClientEnter");
  luaOnUpdate = env->GetGlobal("ClientUpdate");
  luaOnLeave = env->GetGlobal("ClientLeave");
  luaonDestroy = env->GetGlobal("ClientDestroy");
}

void ProcedureLua::OnEnter(framework::Fsm& owner) {
  const auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  // IsInitialize() is true while the Lua start-up is still pending; its globals can be looked up
  // once it turns false.
  if (lua == nullptr || lua->IsInitialize()) {
    // Only ProcedurePreload leads here (procedure.entrance may not): nothing
    // else loads and runs the main script.
    StopStartup("ProcedureLua needs the main script that ProcedurePreload runs");
    return;
  }
  // Later entries reuse the kept references, so a global reassigned by the scripts after the first
  // lookup is not picked up.
  if (!luaOnEnter.IsFunction()) {
    LookUpGlobals();
    if (!luaOnEnter.IsFunction()) {
      // A script without "ClientEnter" still counts as entered, so its "ClientUpdate" runs.
      isEntered = true;
      return;
    }
  }
  luaOnEnter.Call(this, &owner);
  // Set after the call: if "ClientEnter" raises, this is skipped and no updates are forwarded.
  isEntered = true;
}

void ProcedureLua::OnUpdate(framework::Fsm& owner, float elapsed, float real_elapsed) {
  if (isEntered && luaOnUpdate.IsFunction()) {
    luaOnUpdate.Call(&owner, elapsed, real_elapsed);
  }
}

void ProcedureLua::OnLeave(framework::Fsm& owner, bool is_shutdown) {
  if (luaOnLeave.IsFunction()) {
    luaOnLeave.Call(&owner, is_shutdown);
  }
  isEntered = false;
}

void ProcedureLua::OnDestroy(framework::Fsm& /*owner*/) {
  // The references go even when "ClientDestroy" raises.
  const scripting::LuaValue destroy = std::move(luaonDestroy);
  luaOnEnter = nullptr;
  luaOnUpdate = nullptr;
  luaOnLeave = nullptr;
  luaonDestroy = nullptr;
  if (destroy.IsFunction()) {
    destroy.Call();
  }
}

}  // namespace Brem
