/*
 * Gets the script bundle into the Lua component, starts its initialisation and waits for the end
 * of it. The load callbacks lead either to StartLua or to the failure dialog, and OnUpdate turns
 * the resulting flags into a change of state. load_serial_ ties the callbacks to the entry that
 * started the load.
 */
#include "shell/procedure_preload.hpp"

#include <exception>
#include <memory>

#include "lua_host/lua_component.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/loaded_assets.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_splash.hpp"

namespace Brem {

void ProcedurePreload::OnEnter(framework::Fsm& /*owner*/) {
  started_ = false;
  retry_ = false;
  ShowLoadingProgress(0.0f, "Preload.Loading");
  const framework::BaseComponent* base = Game::Base.Get();
  if (base != nullptr && base->EditorResourceMode()) {
    StartLua();
    return;
  }
  framework::ResourceComponent* resources = Game::Resource.Get();
  if (resources == nullptr) {
    OnBundleFailed("there is no resource manager");
    return;
  }
  framework::LoadAssetCallbacks callbacks;
  // Each entry takes a new number and leaving advances it again. If the first load has serial 1,
  // leaving makes the counter 2 and the next entry 3, so a late answer carrying 1 is dropped.
  const int serial = ++load_serial_;
  callbacks.success = [this, serial](const std::string& /*name*/, const std::shared_ptr<engine::Object>& asset,
                                     float /*duration*/, const std::any& /*user_data*/) {
    if (serial != load_serial_) {
      return;
    }
    // The cast also gives null for a null asset, so a missing asset and one of the wrong type both
    // end in the failure dialog.
    const auto* text = dynamic_cast<const framework::TextAsset*>(asset.get());
    LuaComponent* lua = Game::Lua.Get();
    if (text == nullptr || lua == nullptr) {
      OnBundleFailed("the bundle is no raw asset");
      return;
    }
    try {
      // The bundle must be decoded before StartLua, whose initialisation runs the scripts. An
      // exception here leaves started_ false.
      lua->DecodeLuaBytes(text->Bytes());
    } catch (const std::exception& error) {
      OnBundleFailed(error.what());
      return;
    }
    StartLua();
  };
  callbacks.failure = [this, serial](const std::string& /*name*/, framework::LoadResourceStatus /*status*/,
                                     const std::string& message, const std::any& /*user_data*/) {
    if (serial == load_serial_) {
      OnBundleFailed(message);
    }
  };
  resources->LoadAsset(kBundleAsset, framework::AssetType::Bytes, 0, std::move(callbacks));
}

void ProcedurePreload::StartLua() {
  LuaComponent* lua = Game::Lua.Get();
  if (lua == nullptr) {
    StopStartup("ProcedurePreload: no Lua component");
    return;
  }
  lua->StartRoutine(lua->Initialize());
  started_ = true;
}

void ProcedurePreload::OnBundleFailed(const std::string& message) {
  framework::Log::Error("Lua Asset load failed:" + message);
  OpenNetworkFailureDialog(message, DialogAction::Make([this](const std::string& /*user_data*/) { retry_ = true; }));
}

void ProcedurePreload::OnUpdate(framework::Fsm& owner, float /*elapsed*/, float /*real_elapsed*/) {
  // Checked first, so that a requested retry restarts the chain from ProcedureSplash.
  if (retry_) {
    ChangeState<ProcedureSplash>(owner);
    return;
  }
  const LuaComponent* lua = Game::Lua.Get();
  // started_ is needed because IsInitialize() alone does not tell whether this entry has begun the
  // start-up.
  if (started_ && lua != nullptr && !lua->IsInitialize()) {
    ChangeState<ProcedureLua>(owner);
  }
}

void ProcedurePreload::OnLeave(framework::Fsm& /*owner*/, bool /*is_shutdown*/) {
  // A load still waiting belongs to this entry only.
  ++load_serial_;
}

}  // namespace Brem
