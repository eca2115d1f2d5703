/*
 * Turns a project file and the command line into a running world and an exit status. Run loads the
 * project, sets the process-wide state (current directory, keys, application facts, script
 * exports), then builds an inactive root, activates it and runs frames. The boot procedure and the
 * end-of-frame hook both reach the Lua component through the framework's registry; the hook turns
 * a start-up error into status 1. RunHost wraps it all and turns exceptions into the same status.
 */
#include "shell/host.hpp"

#include <exception>
#include <memory>
#include <optional>

#include "lua_host/lua_component.hpp"
#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/io_service.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/project_file.hpp"
#include "shell/game.hpp"
#include "shell/lua_exports.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_script_boot.hpp"
#include "timer/timer_component.hpp"

namespace Brem {

namespace {

// Keeps a missing key apart from one that is present but empty: only the missing key gives
// nullopt.
std::optional<std::string> OptionalString(const framework::ProjectFile& project, std::string_view section,
                                          std::string_view key) {
  const auto& object = project.Section(section);
  if (!object.contains(std::string(key))) {
    return std::nullopt;
  }
  return project.GetString(section, key, "");
}

engine::ApplicationConfig ReadApplicationConfig(const framework::ProjectFile& project,
                                                const HostOptions& options) {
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
  // The value set above serves as the fallback. With a top-level name of "Demo" and no productName
  // the result is "Demo"; with productName "Demo 2" that one wins.
  config.product_name = project.GetString(kApp, "productName", config.product_name);
  config.version = project.GetString(kApp, "version", config.version);
  config.persistent_data_path = project.GetPath(kApp, "persistentDataPath", "Persistent");
  config.streaming_assets_path = project.GetPath(kApp, "streamingAssetsPath", "StreamingAssets");
  constexpr std::string_view kDevice = "device";
  config.device_id = options.device_id ? options.device_id : OptionalString(project, kDevice, "id");
  config.device_name = OptionalString(project, kDevice, "name");
  config.device_model = OptionalString(project, kDevice, "model");
  config.region_code = OptionalString(project, kDevice, "region");
  return config;
}

// Shuts the shared I/O worker down however the run ends.
struct IoServiceGuard {
  ~IoServiceGuard() { framework::IoService::Instance().Shutdown(); }
};

int Run(const HostOptions& options, const std::filesystem::path& default_project) {
  const auto project = framework::ProjectFile::Load(options.project.value_or(default_project));
  // Comes after Load, because a relative project path refers to the directory the program was
  // started in.
  std::filesystem::current_path(project.Folder());
  framework::Log::Info("project " + project.FilePath().string());

  Crypt::Configure(CryptSettings::FromJson(project.Section(CryptSettings::kSection)));
  engine::Application::Configure(ReadApplicationConfig(project, options));
  // The fallback reads the facts that Configure has just stored, so this call must stay after it.
  android::ClassBridge::RegisterAssets(
      std::string(android::AssetHelperClassName()),
      project.GetPath("android", "packageAssets", engine::Application::Facts()->streaming_assets_path));
  RegisterLuaExports();

  const bool editor_mode = project.GetBool("base", "editorResourceMode", true);
  // Stays without a value in editor mode, which makes ProcedureScriptBoot skip the decoding step.
  std::optional<std::filesystem::path> bundle;
  if (!editor_mode) {
    bundle = project.GetPath("scripts", "bundle", "");
    if (bundle->empty()) {
      throw std::runtime_error("package mode needs \"scripts\": {\"bundle\": PATH} in the project file");
    }
  }

  engine::World world(engine::WorldOptions{options.step ? engine::ClockMode::Fed : engine::ClockMode::Real});
  engine::World::InstallQuitSignalHandlers();
  engine::World::InstallSuspendSignalHandler();

  // Built inactive, so every component exists before the first creation
  // notification.
  engine::GameObject& root = world.CreateGameObject("Brem");
  root.SetActive(false);
  framework::BuildFramework(root);
  root.GetComponent<framework::BaseComponent>()->SetEditorResourceMode(editor_mode);
  auto* procedures = root.GetComponent<framework::ProcedureComponent>();
  procedures->AddProcedure<ProcedureScriptBoot>(bundle);
  procedures->AddProcedure<ProcedureLua>();
  procedures->SetEntranceProcedure<ProcedureScriptBoot>();
  auto& lua = root.AddComponent<LuaComponent>();
  lua.m_UnloadUnusedAssetsInterval = static_cast<float>(
      project.GetNumber("lua", "unloadUnusedAssetsInterval", lua.m_UnloadUnusedAssetsInterval));
  root.AddComponent<TimerComponent>();
  root.AddComponent<Game>();

  int status = 0;
  world.AddHook(engine::FramePhase::EndOfFrame, [&] {
    auto* component = framework::GameEntry::GetComponent<LuaComponent>();
    // The status test makes this act once: later frames see 1 and neither log nor ask for shutdown
    // again. The null test covers a registry without a Lua component.
    if (status == 0 && component != nullptr && component->StartupError()) {
      // The reason, with its traceback, was logged when it happened.
      framework::Log::Error("bremhost: the scripts failed to start; stopping");
      status = 1;
      framework::GameEntry::Shutdown(framework::ShutdownType::Quit);
    }
  });
  root.SetActive(true);

  engine::RunOptions run;
  run.frames = options.frames;
  run.seconds = options.seconds;
  run.step = options.step;
  // With neither option this gives 60.0; with a step of 0.02 it gives 0.0 even if fps is set, as
  // fed frames do not wait for the clock.
  run.fps = options.step ? 0.0 : options.fps.value_or(60.0);
  const auto frames = world.Run(run);
  framework::Log::Debug("ran " + std::to_string(frames) + " frames");
  // Run also returns when a frame or time limit is reached without a quit. The world is then shut
  // down here, while one that has already quit is not shut down a second time.
  if (!world.HasQuit()) {
    world.Shutdown();
  }
  Game::ClearComponents();
  return status;
}

}  // namespace

int RunHost(const HostOptions& options, const std::filesystem::path& default_project) {
  // Declared outside the try block, so its destructor runs after Run's locals, the world among
  // them, are gone and after an error has been logged.
  IoServiceGuard io_guard;
  try {
    return Run(options, default_project);
  } catch (const std::exception& error) {
    framework::Log::Error(std::string("bremhost: ") + error.what());
    return 1;
  }
}

}  // namespace Brem
