/*
 * Describes the shell's types to the script layer and gathers the registrations of the other
 * folders behind one call. Brem.Game becomes a static class: its path constants are handed over as
 * values, while its components are handed over as getters, so that scripts see each handle as it
 * is when they read it.
 */
#include "shell/lua_exports.hpp"

#include "lua_host/lua_component.hpp"
#include "lua_host/lua_exports.hpp"
#include "net/lua_exports.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/scripting/class_builder.hpp"
#include "shell/game.hpp"
#include "shell/procedure_base.hpp"
#include "shell/procedure_lua.hpp"
#include "timer/lua_exports.hpp"
#include "timer/timer_component.hpp"
#include "tools/lua_exports.hpp"

namespace Brem {

namespace {

// Captures the handle by reference and returns a copy. The reference matters because the host
// registers the exports before Game::Start fills the handles; a handle copied now would stay
// empty. It remains valid since the handles are static.
template <class T>
auto Entry(engine::Handle<T>& entry) {
  return [&entry] { return entry; };
}

void RegisterShellExports() {
  // Scripts read the registry; only start-up fills it.
  scripting::StaticClass("Brem.Game")
      .Constant("ProductPath", Game::ProductPath)
      .Constant("ABExt", Game::ABExt)
      .Constant("LuaPath", Game::LuaPath)
      .Constant("LuaUIPath", Game::LuaUIPath)
      .StaticProperty("EditorProductPath", [] { return Game::EditorProductPath().string(); })
      .Static("Quit", &Game::Quit)
      .StaticProperty("Base", Entry(Game::Base))
      .StaticProperty("Config", Entry(Game::Config))
      .StaticProperty("DataNode", Entry(Game::DataNode))
      .StaticProperty("DataTable", Entry(Game::DataTable))
      .StaticProperty("Debugger", Entry(Game::Debugger))
      .StaticProperty("Download", Entry(Game::Download))
      .StaticProperty("Entity", Entry(Game::Entity))
      .StaticProperty("Event", Entry(Game::Event))
      .StaticProperty("FileSystem", Entry(Game::FileSystem))
      .StaticProperty("Fsm", Entry(Game::Fsm))
      .StaticProperty("Localization", Entry(Game::Localization))
      .StaticProperty("Network", Entry(Game::Network))
      .StaticProperty("ObjectPool", Entry(Game::ObjectPool))
      .StaticProperty("Procedure", Entry(Game::Procedure))
      .StaticProperty("Resource", Entry(Game::Resource))
      .StaticProperty("Scene", Entry(Game::Scene))
      .StaticProperty("Setting", Entry(Game::Setting))
      .StaticProperty("Sound", Entry(Game::Sound))
      .StaticProperty("UI", Entry(Game::UI))
      .StaticProperty("WebRequest", Entry(Game::WebRequest))
      .StaticProperty("Lua", Entry(Game::Lua))
      .StaticProperty("Timer", Entry(Game::Timer));

  scripting::Class<ProcedureBase>("Brem.ProcedureBase").Base<framework::ProcedureBase>();
  // isEntered is given a getter and no setter; the procedure's own enter and leave change the
  // flag.
  scripting::Class<ProcedureLua>("Brem.ProcedureLua")
      .Base<ProcedureBase>()
      .Method("ChangeLuaState", &ProcedureLua::ChangeLuaState)
      .Property("isEntered", [](ProcedureLua& self) { return self.isEntered; });
}

}  // namespace

void RegisterLuaExports() {
  static bool registered = false;
  if (registered) {
    return;
  }
  // Set before the work begins, so a call made while registration is still running returns at
  // once.
  registered = true;
  // Goes from the shared layers towards the shell, which names framework::ProcedureBase as a base
  // and hands out the Lua and timer handles.
  exports::RegisterEngineAndFramework();
  RegisterNetExports();
  RegisterToolsExports();
  RegisterTimerExports();
  RegisterLuaHostExports();
  RegisterShellExports();
}

}  // namespace Brem
