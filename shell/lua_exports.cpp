#include "shell/lua_exports.hpp"

#include "lua_host/lua_component.hpp"
#include "lua_host/lua_exports.hpp"
#include "net/lua_exports.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "platform/scripting/class_builder.hpp"
#include "shell/fleet_place.hpp"
#include "shell/game.hpp"
#include "shell/procedure_base.hpp"
#include "shell/procedure_lua.hpp"
#include "timer/lua_exports.hpp"
#include "timer/timer_component.hpp"
#include "tools/lua_exports.hpp"

namespace Brem {

namespace {

template <class T>
auto Entry(engine::Handle<T>& entry) {
  return [&entry] { return entry; };
}

template <class T>
scripting::LuaValue FleetValue(const std::optional<T>& value) {
  return value ? scripting::LuaValue(*value) : scripting::LuaValue();
}

void RegisterShellExports() {
  // Scripts read the registry; only start-up fills it.
  auto game = scripting::StaticClass("Brem.Game");
  game.Constant("ProductPath", Game::ProductPath)
      .Constant("ABExt", Game::ABExt)
      .Constant("LuaPath", Game::LuaPath)
      .Constant("LuaUIPath", Game::LuaUIPath)
      .StaticProperty("EditorProductPath", [] { return Game::EditorProductPath().string(); })
      .Static("Quit", &Game::Quit);
#define BREM_EXPORT_ENTRY(type, name) game.StaticProperty(#name, Entry(Game::name));
  BREM_FRAMEWORK_MANAGERS(BREM_EXPORT_ENTRY)
#undef BREM_EXPORT_ENTRY
  game.StaticProperty("Lua", Entry(Game::Lua)).StaticProperty("Timer", Entry(Game::Timer));

  // A client's place in its fleet; nil outside one.
  scripting::StaticClass("Brem.Fleet")
      .StaticProperty("Instance", [] { return FleetValue(CurrentFleetPlace().instance); })
      .StaticProperty("Count", [] { return FleetValue(CurrentFleetPlace().count); })
      .StaticProperty("Id", [] { return FleetValue(CurrentFleetPlace().id); });

  scripting::Class<ProcedureBase>("Brem.ProcedureBase").Base<framework::ProcedureBase>();
  scripting::Class<ProcedureLua>("Brem.ProcedureLua")
      .Base<ProcedureBase>()
      .Method("ChangeLuaState", &ProcedureLua::ChangeLuaState)
      .Property("isEntered", [](ProcedureLua& self) { return self.isEntered; });
}

}  // namespace

void RegisterLuaExports() {
  scripting::RegisterOnce([] {
    exports::RegisterEngineAndFramework();
    RegisterNetExports();
    RegisterToolsExports();
    RegisterTimerExports();
    RegisterLuaHostExports();
    RegisterShellExports();
  });
}

}  // namespace Brem
