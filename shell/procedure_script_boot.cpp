/*
 * Starts the Lua component straight from an optional bundle file, without the resource manager,
 * and enters ProcedureLua once initialisation has ended. OnEnter decodes the bundle before
 * starting the routine; OnUpdate then polls for its end.
 */
#include "shell/procedure_script_boot.hpp"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "lua_host/lua_component.hpp"
#include "platform/base/files.hpp"
#include "platform/framework/game_entry.hpp"
#include "shell/procedure_lua.hpp"

namespace Brem {

namespace {

base::Bytes ReadBundle(const std::filesystem::path& path) {
  try {
    return base::ReadFileBytes(path);
  } catch (const std::system_error& error) {
    // Rethrown with the path, so the start-up failure names the file concerned.
    throw std::runtime_error("cannot open the script bundle " + path.string() + ": " + error.code().message());
  }
}

}  // namespace

void ProcedureScriptBoot::OnEnter(framework::Fsm& /*owner*/) {
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  if (lua == nullptr) {
    throw std::runtime_error("ProcedureScriptBoot: no Lua component");
  }
  // Without a bundle path nothing is decoded and initialisation starts at once.
  if (bundle_) {
    try {
      lua->DecodeLuaBytes(ReadBundle(*bundle_));
    } catch (const std::exception& error) {
      // Without its bundle the client cannot start; the host reports it.
      lua->FailStartup(std::string("Lua Asset load failed:") + error.what());
      // Returning here skips StartRoutine and leaves started_ unset, so OnUpdate does not go on to
      // ProcedureLua.
      return;
    }
  }
  lua->StartRoutine(lua->Initialize());
  started_ = true;
}

void ProcedureScriptBoot::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  const auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  if (started_ && lua != nullptr && !lua->IsInitialize()) {
    ChangeState<ProcedureLua>(owner);
  }
}

}  // namespace Brem
