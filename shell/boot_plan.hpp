#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lua_host/script_locations.hpp"
#include "net/crypt_settings.hpp"
#include "platform/android/sdk_stand_ins.hpp"
#include "platform/engine/application.hpp"
#include "platform/framework/entity_settings.hpp"
#include "platform/framework/network_types.hpp"
#include "platform/framework/project_file.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/sound_settings.hpp"
#include "platform/framework/ui_settings.hpp"
#include "platform/framework/web_transfer_settings.hpp"
#include "platform/scripting/environment.hpp"
#include "shell/boot_form_templates.hpp"
#include "shell/host_options.hpp"

namespace Brem {

// The procedure a boot enters first.
enum class EntranceProcedure {
  Chain,  // the boot chain, entered at entrance_procedure
  None,   // no procedure: the caller drives the Lua component itself (tests)
};

// Everything a boot needs, read once from the project file and the command
// line. Every path in it is absolute, so nothing later depends on the
// directory the process happened to start in.
struct BootPlan {
  std::filesystem::path project_folder;
  std::filesystem::path project_file;
  // Application and device facts; the persistent and streaming folders are set.
  engine::ApplicationConfig application;
  // Names of the render layers by number, replacing the engine's defaults.
  std::map<int, std::string> layer_names;
  // The sorting layers in drawing order (engine.sortingLayers).
  std::vector<std::string> sorting_layers;
  CryptSettings keys;
  // The folder standing in for the application package's assets.
  std::filesystem::path package_assets;
  // Where the scripts come from: the work tree in editor mode; otherwise the
  // bundle the boot chain loads from the resources.
  ScriptLocations scripts;
  // What the project allows its scripts (the `scripts` section).
  scripting::EnvironmentOptions lua_environment;
  // Seconds between the Lua binding's clean-ups (0 every frame, negative never).
  float lua_cleanup_interval = 60.0f;
  // The longest packet body a network channel accepts.
  std::int64_t max_packet_length = framework::kDefaultMaxPacketLength;
  // An extra certificate authority (PEM) trusted beside the system's store by
  // https and wss; empty for none.
  std::filesystem::path tls_ca_file;
  // Timeout, parallel transfers and plain http of web requests and downloads
  // (the `webRequest` section); its CA file is tls_ca_file.
  framework::WebTransferSettings web_transfers;
  // wss channels verify the server's certificate; false for local development.
  bool wss_verify = true;
  // The build-info JSON and default-dictionary XML assets (the `gameData`
  // section): paths below the project folder, empty for none.
  std::string build_info_asset;
  std::string default_dictionary_asset;
  // The boot form templates (gameData.loadingForm, dialogForm, fadeForm).
  BootFormAssets boot_forms;
  // The resource manager's mode, variant and settings (the `resource` section).
  framework::ResourceMode resource_mode = framework::ResourceMode::Package;
  std::string resource_variant;
  framework::ResourceSettings resources;
  // The UI groups and the pooling of form instances (the `ui` section).
  framework::UISettings ui;
  // The sound manager's groups (the `sound` section).
  std::vector<framework::SoundGroupSettings> sound_groups;
  // The entity groups and the pooling of their instances (the `entity` section).
  framework::EntitySettings entity;
  EntranceProcedure entrance = EntranceProcedure::Chain;
  // The registered procedure the chain enters first (procedure.entrance).
  std::string entrance_procedure = "ProcedureLaunch";
  // The process's quit and suspend signals reach the frame loop (a host; not
  // a test program).
  bool route_signals = true;
  // The desktop SDK's and device tool's answers (the `sdk` section).
  android::SdkSettings sdk;
  android::DeviceToolSettings device_tool;

  bool EditorMode() const noexcept { return scripts.work_tree.has_value(); }
};

// Reads the plan. Throws std::runtime_error for settings the host cannot run
// with (bad keys, a member of the
// wrong type or out of its range, naming the member).
BootPlan PlanBoot(const framework::ProjectFile& project, const HostOptions& options);

}  // namespace Brem
