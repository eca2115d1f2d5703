#include "shell/boot_plan.hpp"

#include <optional>
#include <stdexcept>
#include <string>

#include "lua_host/script_paths.hpp"

namespace Brem {

namespace {

std::filesystem::path Absolute(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal();
}

std::optional<std::string> OptionalString(const framework::ProjectFile& project, std::string_view section,
                                          std::string_view key) {
  if (!project.Section(section).contains(std::string(key))) {
    return std::nullopt;
  }
  return project.GetString(section, key, "");
}

engine::ApplicationConfig ReadApplication(const framework::ProjectFile& project, const HostOptions& options) {
  engine::ApplicationConfig config;
  constexpr std::string_view kApp = "application";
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
  config.persistent_data_path = Absolute(project.GetPath(kApp, "persistentDataPath", "Persistent"));
  config.streaming_assets_path = Absolute(project.GetPath(kApp, "streamingAssetsPath", "StreamingAssets"));
  constexpr std::string_view kDevice = "device";
  config.device_id = options.device_id ? options.device_id : OptionalString(project, kDevice, "id");
  config.device_name = OptionalString(project, kDevice, "name");
  config.device_model = OptionalString(project, kDevice, "model");
  config.region_code = OptionalString(project, kDevice, "region");
  return config;
}

}  // namespace

BootPlan PlanBoot(const framework::ProjectFile& project, const HostOptions& options) {
  BootPlan plan;
  plan.project_folder = Absolute(project.Folder());
  plan.project_file = project.FilePath().empty() ? plan.project_folder / framework::ProjectFile::kFileName
                                                 : Absolute(project.FilePath());
  plan.application = ReadApplication(project, options);
  plan.keys = CryptSettings::FromJson(project.Section(CryptSettings::kSection));
  plan.package_assets = Absolute(project.GetPath("android", "packageAssets", *plan.application.streaming_assets_path));

  plan.scripts.persistent = *plan.application.persistent_data_path;
  plan.scripts.streaming = *plan.application.streaming_assets_path;
  plan.scripts.package_assets = plan.application.platform == engine::RuntimePlatform::Android;
  if (project.GetBool("base", "editorResourceMode", true)) {
    plan.scripts.work_tree = plan.project_folder / ScriptPaths::ProductPath;
  } else {
    const auto bundle = project.GetPath("scripts", "bundle", "");
    if (bundle.empty()) {
      throw std::runtime_error("package mode needs \"scripts\": {\"bundle\": PATH} in the project file");
    }
    plan.scripts.bundle = Absolute(bundle);
  }
  plan.lua_cleanup_interval =
      static_cast<float>(project.GetNumber("lua", "unloadUnusedAssetsInterval", plan.lua_cleanup_interval));
  return plan;
}

}  // namespace Brem
