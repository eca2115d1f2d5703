#include "shell/boot_settings.hpp"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/base/files.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/layers.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/process_signals.hpp"
#include "platform/engine/sorting_layers.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/lua_pb/lua_pb.hpp"
#include "platform/scripting/interrupt.hpp"
#include "shell/lua_exports.hpp"

namespace Brem {

struct AppliedBootPlan::Previous {
  std::filesystem::path working_directory = std::filesystem::current_path();
  std::shared_ptr<const engine::ApplicationFacts> facts = engine::Application::SavedFacts();
  Crypt::State keys = Crypt::Save();
  std::filesystem::path preferences_file = engine::PlayerPrefs::DefaultFileSetting();
  android::ClassBridge::Registration package_assets = android::ClassBridge::Current();
  std::array<std::string, engine::Layers::kCount> layer_names = CurrentLayerNames();

  static std::array<std::string, engine::Layers::kCount> CurrentLayerNames() {
    std::array<std::string, engine::Layers::kCount> names;
    for (int layer = 0; layer < engine::Layers::kCount; ++layer) {
      names[static_cast<std::size_t>(layer)] = engine::Layers::LayerToName(layer);
    }
    return names;
  }

  std::vector<std::string> sorting_layers = engine::SortingLayers::Names();

  std::optional<engine::ProcessSignals> signals;

  void Restore() noexcept {
    signals.reset();
    for (int layer = 0; layer < engine::Layers::kCount; ++layer) {
      engine::Layers::SetLayerName(layer, std::move(layer_names[static_cast<std::size_t>(layer)]));
    }
    engine::SortingLayers::Configure(sorting_layers);
    android::ClassBridge::Restore(std::move(package_assets));
    Crypt::Restore(keys);
    engine::Application::RestoreFacts(std::move(facts));
    engine::PlayerPrefs::SetDefaultFile(std::move(preferences_file));
    std::error_code ignored;
    std::filesystem::current_path(working_directory, ignored);
  }
};

AppliedBootPlan::AppliedBootPlan(std::unique_ptr<Previous> previous) : previous_(std::move(previous)) {}
AppliedBootPlan::AppliedBootPlan(AppliedBootPlan&&) noexcept = default;

AppliedBootPlan::~AppliedBootPlan() {
  if (previous_) {
    previous_->Restore();
  }
}

AppliedBootPlan ApplyBootPlan(const BootPlan& plan) {
  AppliedBootPlan applied(std::make_unique<AppliedBootPlan::Previous>());
  // Scripts open files by relative paths and read Game.EditorProductPath,
  // which resolves against the working directory; in the editor the client
  // runs in its project folder, so the host runs there too.
  std::filesystem::current_path(plan.project_folder);
  framework::Log::Info("project " + plan.project_file.string());
  Crypt::Configure(plan.keys);
  engine::Application::Configure(plan.application);
  engine::Layers::ResetToDefaults();
  for (const auto& [layer, name] : plan.layer_names) {
    engine::Layers::SetLayerName(layer, name);
  }
  engine::SortingLayers::Configure(plan.sorting_layers);
  // The preferences open from the persistent folder of the facts in force.
  engine::PlayerPrefs::SetDefaultFile({});
  if (plan.route_signals) {
    // A quit signal also stops a script stuck in a loop, so the quit can
    // happen at all.
    applied.previous_->signals.emplace(engine::ProcessSignals::Route(&scripting::InterruptRunningScript));
  }
  android::ClassBridge::RegisterAssets(std::string(android::AssetHelperClassName()), plan.package_assets);
  android::RegisterDesktopStandIns(plan.sdk, plan.device_tool);
  RegisterLuaExports();
  lua_pb::RegisterModules();
  // Saves of a process killed on the way left their temporary files here.
  const auto& persistent = *plan.application.persistent_data_path;
  if (const std::size_t removed = base::RemoveStaleTemporaryFiles(persistent)) {
    framework::Log::Info(framework::Format("removed {0} temporary files of ended processes from {1}", removed,
                                           persistent.string()));
  }
  return applied;
}

}  // namespace Brem
