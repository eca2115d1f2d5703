/*
 * Builds and tears down the world that the shell tests run in. The constructor writes the main
 * script into a temporary project, makes that folder the working directory, then assembles the
 * root object and activates it; the tests step it and read the captured log. Because the working
 * directory and the component registries belong to the whole process, fixtures must not overlap.
 */
#include "shell_support.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "platform/engine/application.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/framework_root.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/procedure_component.hpp"
#include "shell/game.hpp"
#include "shell/lua_exports.hpp"
#include "shell/procedure_lua.hpp"
#include "shell/procedure_script_boot.hpp"
#include "timer/timer_component.hpp"

namespace shell_test {

BootFixture::BootFixture(std::string_view main) {
  // The process number separates parallel test programs, and the counter separates fixtures within
  // one.
  static std::atomic<int> counter{0};
  folder_ = std::filesystem::temp_directory_path() /
            ("brem_shell_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(folder_);
  const auto script = folder_ / "Product/Lua/game_lua/brem_lua/main.lua";
  std::filesystem::create_directories(script.parent_path());
  std::ofstream(script) << main;
  previous_directory_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_);

  engine::ApplicationConfig config;
  config.persistent_data_path = folder_ / "Persistent";
  config.streaming_assets_path = folder_ / "StreamingAssets";
  config.device_id = "test-device";
  engine::Application::Configure(config);
  Brem::RegisterLuaExports();

  world_ = std::make_unique<engine::World>();
  engine::GameObject& root = world_->CreateGameObject("Brem");
  // The root stays inactive until the resource mode, procedures and components are in place, so
  // that activation at the end finds a complete setup.
  root.SetActive(false);
  framework::BuildFramework(root);
  root.GetComponent<framework::BaseComponent>()->SetEditorResourceMode(true);
  auto* procedures = root.GetComponent<framework::ProcedureComponent>();
  procedures->AddProcedure<Brem::ProcedureScriptBoot>(std::nullopt);
  procedures->AddProcedure<Brem::ProcedureLua>();
  procedures->SetEntranceProcedure<Brem::ProcedureScriptBoot>();
  root.AddComponent<Brem::LuaComponent>();
  root.AddComponent<Brem::TimerComponent>();
  root.AddComponent<Brem::Game>();
  root.SetActive(true);
}

BootFixture::~BootFixture() {
  // The world goes first, while its scripts' folder still exists. The registry is cleared next, as
  // a later test expects null, and the old working directory is restored before the folder is
  // deleted.
  world_.reset();
  Brem::Game::ClearComponents();
  std::filesystem::current_path(previous_directory_);
  std::filesystem::remove_all(folder_);
}

Brem::LuaComponent& BootFixture::Lua() const {
  return *framework::GameEntry::GetComponent<Brem::LuaComponent>();
}

void BootFixture::Step(int frames) const {
  for (int i = 0; i < frames; ++i) {
    Step();
  }
}

std::string BootFixture::Printed() const {
  std::string out;
  for (const auto& record : log_->Records()) {
    // Other log output is skipped. Cutting four characters turns "say load1@1" into "load1@1".
    if (record.level == framework::LogLevel::Info && record.message.starts_with("say ")) {
      out += (out.empty() ? "" : " ") + record.message.substr(4);
    }
  }
  return out;
}

}  // namespace shell_test
