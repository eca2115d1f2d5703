#include "shell/boot_plan.hpp"

#include <algorithm>
#include <limits>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/engine/layers.hpp"
#include "platform/engine/safe_path.hpp"

#include "lua_host/script_paths.hpp"

namespace Brem {

namespace {

std::filesystem::path Absolute(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal();
}

// Bounds of the screen facts a project may give.
constexpr int kLargestScreenSide = 65535;
constexpr double kLargestDpi = 10000;
constexpr int kHighestRefreshRate = 1000;

std::optional<std::string> OptionalString(const framework::ProjectFile& project, std::string_view section,
                                          std::string_view key) {
  if (!project.Section(section).contains(std::string(key))) {
    return std::nullopt;
  }
  return project.GetString(section, key, "");
}

constexpr std::string_view kApp = "application";

std::string Member(std::string_view section, std::string_view key) {
  return "project member " + std::string(section) + "." + std::string(key);
}

int IntegerIn(const framework::ProjectFile& project, std::string_view key, int low, int high, int fallback) {
  const std::int64_t value = project.GetInteger(kApp, key, fallback);
  if (value < low || value > high) {
    throw std::runtime_error(Member(kApp, key) + " must be from " + std::to_string(low) + " to " +
                             std::to_string(high));
  }
  return static_cast<int>(value);
}

template <std::size_t N>
std::string OneOf(const framework::ProjectFile& project, std::string_view key,
                  const std::array<std::string_view, N>& names, const std::string& fallback) {
  std::string value = project.GetString(kApp, key, fallback);
  if (std::find(names.begin(), names.end(), value) == names.end()) {
    std::string known;
    for (const std::string_view name : names) {
      known += (known.empty() ? "" : ", ") + std::string(name);
    }
    throw std::runtime_error(Member(kApp, key) + " must be one of " + known);
  }
  return value;
}

// The facts of a headless screen: what the UI's layout and the boot forms see.
void ReadScreen(const framework::ProjectFile& project, engine::ApplicationConfig& config) {
  config.screen_width = IntegerIn(project, "screenWidth", 1, kLargestScreenSide, config.screen_width);
  config.screen_height = IntegerIn(project, "screenHeight", 1, kLargestScreenSide, config.screen_height);
  const double dpi = project.GetNumber(kApp, "screenDpi", config.screen_dpi);
  if (!(dpi > 0 && dpi <= kLargestDpi)) {
    throw std::runtime_error(Member(kApp, "screenDpi") + " must be above 0 and at most " +
                             std::to_string(static_cast<int>(kLargestDpi)));
  }
  config.screen_dpi = static_cast<float>(dpi);
  config.refresh_rate = IntegerIn(project, "refreshRate", 1, kHighestRefreshRate, config.refresh_rate);
  config.orientation = OneOf(project, "orientation", engine::kScreenOrientationNames, config.orientation);
}

engine::ApplicationConfig ReadApplication(const framework::ProjectFile& project, const HostOptions& options) {
  engine::ApplicationConfig config;
  if (const auto platform = OptionalString(project, kApp, "platform")) {
    config.platform = engine::ParseRuntimePlatform(*platform);
  }
  config.company_name = project.GetString(kApp, "companyName", config.company_name);
  const auto name = project.Json().find("name");
  if (name != project.Json().end() && name->is_string()) {
    config.product_name = name->get<std::string>();
  }
  config.product_name = project.GetString(kApp, "productName", config.product_name);
  config.version = project.GetString(kApp, "version", config.version);
  config.engine_version = project.GetString(kApp, "engineVersion", config.engine_version);
  config.install_mode = OneOf(project, "installMode", engine::kInstallModeNames, config.install_mode);
  config.sandbox_type = OneOf(project, "sandboxType", engine::kSandboxTypeNames, config.sandbox_type);
  config.reachability = engine::ParseNetworkReachability(
      OneOf(project, "internetReachability", engine::kNetworkReachabilityNames,
            std::string(engine::NetworkReachabilityName(config.reachability))));
  ReadScreen(project, config);
  config.batch_mode = !options.window;
  config.persistent_data_path = Absolute(project.GetPath(kApp, "persistentDataPath", "Persistent"));
  // A fleet's clients never share a writable folder.
  if (options.persistent) {
    config.persistent_data_path = Absolute(*options.persistent);
  }
  if (options.instance) {
    *config.persistent_data_path /= "instance-" + std::to_string(*options.instance);
  }
  config.streaming_assets_path = Absolute(project.GetPath(kApp, "streamingAssetsPath", "StreamingAssets"));
  constexpr std::string_view kDevice = "device";
  config.device_id = options.device_id ? options.device_id : OptionalString(project, kDevice, "id");
  config.device_name = OptionalString(project, kDevice, "name");
  config.device_model = OptionalString(project, kDevice, "model");
  config.region_code = OptionalString(project, kDevice, "region");
  return config;
}

// Layer names by number, over the engine's defaults.
std::map<int, std::string> ReadLayerNames(const framework::ProjectFile& project) {
  constexpr std::string_view kLayers = "layers";
  std::map<int, std::string> names;
  for (const auto& [key, value] : project.Section(kLayers).items()) {
    int layer = -1;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), layer);
    const bool plain = !key.empty() && (key == "0" || key.front() != '0');
    if (error != std::errc() || end != key.data() + key.size() || !plain || layer < 0 ||
        layer >= engine::Layers::kCount) {
      throw std::runtime_error(Member(kLayers, key) + " is not a layer number from 0 to 31");
    }
    names[layer] = project.GetString(kLayers, key, "");
  }
  return names;
}

// Sorting layer names in drawing order; "Default" and "UIOverlay" join them
// when left out.
std::vector<std::string> ReadSortingLayers(const framework::ProjectFile& project) {
  const nlohmann::ordered_json& section = project.Section("engine");
  std::vector<std::string> names;
  auto found = section.find("sortingLayers");
  if (found == section.end()) {
    return names;
  }
  const nlohmann::ordered_json* list = &*found;
  const std::string member = Member("engine", "sortingLayers");
  if (!list->is_array()) {
    throw std::runtime_error(member + " must be a list of names");
  }
  for (const auto& name : *list) {
    if (!name.is_string() || name.get_ref<const std::string&>().empty()) {
      throw std::runtime_error(member + " must be a list of names");
    }
    if (std::find(names.begin(), names.end(), name.get_ref<const std::string&>()) != names.end()) {
      throw std::runtime_error(member + " names \"" + name.get<std::string>() + "\" twice");
    }
    names.push_back(name.get<std::string>());
  }
  return names;
}

constexpr std::string_view kScripts = "scripts";
constexpr std::int64_t kDefaultMemoryLimitMB = 1024;
constexpr std::int64_t kLargestMemoryLimitMB = std::int64_t{1} << 20;

scripting::EnvironmentOptions ReadScriptPermissions(const framework::ProjectFile& project) {
  scripting::EnvironmentOptions options;
  options.allow_binary_chunks = project.GetBool(kScripts, "allowBinaryChunks", false);
  options.allow_commands = project.GetBool(kScripts, "allowCommands", false);
  options.allow_debug = project.GetBool(kScripts, "allowDebug", false);
  const std::int64_t megabytes = project.GetInteger(kScripts, "memoryLimitMB", kDefaultMemoryLimitMB);
  if (megabytes < 1 || megabytes > kLargestMemoryLimitMB) {
    throw std::runtime_error(Member(kScripts, "memoryLimitMB") + " must be from 1 to " +
                             std::to_string(kLargestMemoryLimitMB));
  }
  options.memory_limit = static_cast<std::size_t>(megabytes) << 20;
  return options;
}

framework::WebTransferSettings ReadWebTransfers(const framework::ProjectFile& project,
                                                const std::filesystem::path& ca_file) {
  framework::WebTransferSettings settings;
  settings.timeout_seconds = project.GetNumber("webRequest", "timeout", settings.timeout_seconds);
  if (!(settings.timeout_seconds > 0 && settings.timeout_seconds <= 3600)) {
    throw std::runtime_error(Member("webRequest", "timeout") + " must be above 0 and at most 3600 seconds");
  }
  const std::int64_t parallel = project.GetInteger("webRequest", "parallelTransfers", settings.parallel_transfers);
  if (parallel < 1 || parallel > 64) {
    throw std::runtime_error(Member("webRequest", "parallelTransfers") + " must be from 1 to 64");
  }
  settings.parallel_transfers = static_cast<int>(parallel);
  settings.allow_plain_http = project.GetBool("webRequest", "allowPlainHttp", false);
  settings.ca_file = ca_file;
  return settings;
}

}  // namespace

BootPlan PlanBoot(const framework::ProjectFile& project, const HostOptions& options) {
  BootPlan plan;
  plan.project_folder = Absolute(project.Folder());
  plan.project_file = project.FilePath().empty() ? plan.project_folder / framework::ProjectFile::kFileName
                                                 : Absolute(project.FilePath());
  plan.application = ReadApplication(project, options);
  plan.layer_names = ReadLayerNames(project);
  plan.sorting_layers = ReadSortingLayers(project);
  plan.keys = CryptSettings::FromJson(project.Section(CryptSettings::kSection));
  plan.package_assets =
      Absolute(project.GetPath("android", "packageAssets", *plan.application.streaming_assets_path));

  plan.scripts.persistent = *plan.application.persistent_data_path;
  plan.scripts.streaming = *plan.application.streaming_assets_path;
  plan.scripts.package_assets = plan.application.platform == engine::RuntimePlatform::Android;
  if (project.GetBool("base", "editorResourceMode", true)) {
    plan.scripts.work_tree = plan.project_folder / ScriptPaths::ProductPath;
  }
  plan.entrance_procedure = project.GetString("procedure", "entrance", plan.entrance_procedure);
  plan.lua_environment = ReadScriptPermissions(project);
  plan.lua_cleanup_interval =
      static_cast<float>(project.GetNumber("lua", "unloadUnusedAssetsInterval", plan.lua_cleanup_interval));
  plan.max_packet_length = project.GetInteger("network", "maxPacketLength", plan.max_packet_length);
  if (plan.max_packet_length < 6 || plan.max_packet_length > std::numeric_limits<std::int32_t>::max()) {
    throw std::runtime_error(Member("network", "maxPacketLength") + " must be from 6 to 2147483647");
  }
  plan.wss_verify = project.GetBool("network", "wssVerify", plan.wss_verify);
  plan.tls_ca_file = project.GetPath("tls", "caFile", "");
  if (!plan.tls_ca_file.empty()) {
    plan.tls_ca_file = Absolute(plan.tls_ca_file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(plan.tls_ca_file, error)) {
      throw std::runtime_error(Member("tls", "caFile") + " names no file: " + plan.tls_ca_file.string());
    }
  }
  plan.web_transfers = ReadWebTransfers(project, plan.tls_ca_file);
  for (auto [asset, key] : {std::pair{&plan.build_info_asset, "buildInfo"},
                            std::pair{&plan.default_dictionary_asset, "defaultDictionary"}}) {
    *asset = project.GetString("gameData", key, "");
    try {
      engine::JoinInside(plan.project_folder, *asset);
    } catch (const std::invalid_argument& error) {
      throw std::runtime_error(Member("gameData", key) + ": " + error.what());
    }
  }
  for (auto [asset, key] : {std::pair{&plan.boot_forms.loading, "loadingForm"},
                            std::pair{&plan.boot_forms.dialog, "dialogForm"},
                            std::pair{&plan.boot_forms.fade, "fadeForm"}}) {
    *asset = project.GetString("gameData", key, "");
  }
  plan.sdk = android::SdkSettings::FromJson(project.Section("sdk"));
  plan.device_tool = android::DeviceToolSettings::FromJson(project.Section("sdk"));
  plan.resources = framework::ReadResourceSettings(project, plan.resource_mode, plan.resource_variant);
  plan.ui = framework::ReadUISettings(project);
  plan.sound_groups = framework::ReadSoundSettings(project);
  plan.entity = framework::ReadEntitySettings(project);
  return plan;
}

}  // namespace Brem
