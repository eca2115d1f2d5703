#include "shell/boot_root.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "lua_host/effect_component.hpp"
#include "lua_host/lua_component.hpp"
#include "lua_host/lua_ui_form_logic.hpp"
#include "net/kcp_network_channel.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/download_component.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/loose_asset_source.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/web_request_component.hpp"
#include "sdk/sdk_helper.hpp"
#include "shell/boot_chain_support.hpp"
#include "shell/boot_defaults.hpp"
#include "shell/boot_form_templates.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_check_resources.hpp"
#include "shell/procedure_check_version.hpp"
#include "shell/procedure_init_resources.hpp"
#include "shell/procedure_launch.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_splash.hpp"
#include "shell/procedure_update_resource.hpp"
#include "shell/procedure_update_resources.hpp"
#include "shell/procedure_update_version.hpp"
#include "shell/xml_localization_helper.hpp"
#include "timer/timer_component.hpp"
#include "tools/lit_json_helper.hpp"

namespace Brem {

namespace {

// The framework's manager of type T on ROOT; BuildFramework added every one.
template <class T>
T& Manager(const engine::GameObject& root) {
  T* manager = root.GetComponent<T>();
  if (manager == nullptr) {
    throw std::logic_error("the boot root lacks a framework manager");
  }
  return *manager;
}

// The boot chain's procedures, entered at the one the plan names.
void AddProcedures(framework::ProcedureComponent& procedures, const BootPlan& plan) {
  if (plan.entrance == EntranceProcedure::None) {
    return;
  }
  const std::vector<std::shared_ptr<framework::ProcedureBase>> chain{
      std::make_shared<ProcedureLaunch>(),         std::make_shared<ProcedureSplash>(),
      std::make_shared<ProcedureInitResources>(),  std::make_shared<ProcedureCheckVersion>(),
      std::make_shared<ProcedureUpdateVersion>(),  std::make_shared<ProcedureCheckResources>(),
      std::make_shared<ProcedureUpdateResources>(), std::make_shared<ProcedurePreload>(),
      std::make_shared<ProcedureUpdateResource>(), std::make_shared<ProcedureLua>()};
  const framework::ProcedureBase* entrance = nullptr;
  std::string known;
  for (const auto& procedure : chain) {
    if (procedure->TypeName() == plan.entrance_procedure) {
      entrance = procedure.get();
    }
    known += (known.empty() ? "" : ", ") + std::string(procedure->TypeName());
  }
  if (entrance == nullptr) {
    throw std::runtime_error("project member procedure.entrance names no registered procedure: \"" +
                             plan.entrance_procedure + "\" (registered: " + known + ")");
  }
  const std::type_index entrance_type = typeid(*entrance);
  for (const auto& procedure : chain) {
    procedures.AddProcedure(procedure);
  }
  procedures.SetEntranceProcedure(entrance_type);
}

}  // namespace

engine::GameObject& BuildBootRoot(engine::World& world, const BootPlan& plan) {
  engine::GameObject& root = world.CreateGameObject("Game");
  root.SetActive(false);
  framework::BuildFramework(root);
  auto& base = Manager<framework::BaseComponent>(root);
  base.SetEditorResourceMode(plan.EditorMode());
  // Editor resources: assets are the loose files below the project folder.
  if (plan.EditorMode()) {
    Manager<framework::ResourceComponent>(root).SetAssetSource(
        std::make_shared<framework::LooseAssetSource>(plan.project_folder));
  }
  base.SetJsonHelper(std::make_shared<LitJsonHelper::FrameworkSlot>());
  Manager<framework::NetworkComponent>(root).SetMaxPacketLength(plan.max_packet_length);
  Brem::RegisterKcpChannelKind(Manager<framework::NetworkComponent>(root));
  Manager<framework::WebRequestComponent>(root).SetSettings(plan.web_transfers);
  Manager<framework::DownloadComponent>(root).SetSettings(plan.web_transfers);
  auto& resources = Manager<framework::ResourceComponent>(root);
  resources.SetResourceMode(plan.resource_mode);
  resources.SetCurrentVariant(plan.resource_variant);
  resources.ApplySettings(plan.resources);
  Manager<framework::SoundComponent>(root).ApplySettings(plan.sound_groups);
  // WebSocket channels: 4 plain, 5 secure.
  for (const int type : {4, 5}) {
    Manager<framework::NetworkComponent>(root).RegisterChannelKind(
        type, [tls = type == 5, options = WssTlsOptions{plan.tls_ca_file, plan.wss_verify}](
                  std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                  framework::NetworkChannelContext context) -> std::shared_ptr<framework::NetworkChannel> {
          return std::make_shared<WssNetworkChannel>(std::move(name), std::move(helper), std::move(context), tls,
                                                     options);
        });
  }
  // Groups get their canvases and forms their Lua logic before the groups are made.
  InstallLuaUIForms(Manager<framework::UIComponent>(root));
  Manager<framework::UIComponent>(root).ApplySettings(plan.ui);
  Manager<framework::EntityComponent>(root).ApplySettings(plan.entity);
  AddProcedures(Manager<framework::ProcedureComponent>(root), plan);
  auto& lua = root.AddComponent<LuaComponent>(plan.scripts, plan.lua_environment);
  lua.m_UnloadUnusedAssetsInterval = plan.lua_cleanup_interval;
  root.AddComponent<TimerComponent>();
  root.AddComponent<EffectComponent>();
  auto& game_data = root.AddComponent<GameDataComponent>(plan.project_folder, plan.build_info_asset,
                                                         plan.default_dictionary_asset,
                                                         LoadBootFormTemplates(plan.project_folder, plan.boot_forms));
  game_data.SetHostDefaults(DefaultBuildInfo(plan.application), DefaultDictionaryXml());
  ClearBootFailure();
  base.SetLocalizationHelper(std::make_shared<XmlLocalizationHelper>());
  root.AddComponent<Game>();
  // After Game: the registry is filled before the SDK initialises.
  root.AddComponent<SDKHelper>();
  root.SetActive(true);
  return root;
}

}  // namespace Brem
