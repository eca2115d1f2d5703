/*
 * Gets the scripts running and then hands over: entry decodes the bundle, when there is one, and
 * starts the Lua component's initialization routine; each update checks on it and changes to
 * ProcedureLua when it is done.
 */
#include "shell/procedure_script_boot.hpp"

#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "lua_host/lua_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "shell/procedure_lua.hpp"

namespace Brem {

namespace {

std::vector<std::uint8_t> ReadBundle(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open the script bundle " + path.string());
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    throw std::runtime_error("cannot read the script bundle " + path.string());
  }
  return bytes;
}

}  // namespace

void ProcedureScriptBoot::OnEnter(framework::Fsm& /*owner*/) {
  auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  if (lua == nullptr) {
    throw std::runtime_error("ProcedureScriptBoot: no Lua component");
  }
  if (bundle_) {
    try {
      // A throw from ReadBundle and one from the decoding both land in the handler below, which
      // returns with started_ still false, so OnUpdate does not move on to ProcedureLua.
      lua->DecodeLuaBytes(ReadBundle(*bundle_));
    } catch (const std::exception& error) {
      // Without its bundle the client cannot start; the host reports it.
      lua->FailStartup(std::string("Lua Asset load failed:") + error.what());
      return;
    }
  }
  lua->StartRoutine(lua->Initialize());
  started_ = true;
}

void ProcedureScriptBoot::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  const auto* lua = framework::GameEntry::GetComponent<LuaComponent>();
  // The change waits until IsInitialize returns false; started_ keeps that result from counting
  // before the routine has been started.
  if (started_ && lua != nullptr && !lua->IsInitialize()) {
    ChangeState<ProcedureLua>(owner);
  }
}

}  // namespace Brem
