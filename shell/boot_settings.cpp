#include "shell/boot_settings.hpp"

#include <filesystem>
#include <optional>
#include <utility>

#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "platform/engine/process_signals.hpp"
#include "platform/framework/log.hpp"
#include "shell/lua_exports.hpp"

namespace Brem {

struct AppliedBootPlan::Previous {
  std::filesystem::path working_directory = std::filesystem::current_path();
  std::shared_ptr<const engine::ApplicationFacts> facts = engine::Application::SavedFacts();
  Crypt::State keys = Crypt::Save();
  std::filesystem::path preferences_file = engine::PlayerPrefs::DefaultFileSetting();
  android::ClassBridge::Registration package_assets = android::ClassBridge::Current();
  std::optional<engine::ProcessSignals> signals;

  void Restore() noexcept {
    signals.reset();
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
  // The preferences open from the persistent folder of the facts in force.
  engine::PlayerPrefs::SetDefaultFile({});
  if (plan.route_signals) {
    applied.previous_->signals.emplace(engine::ProcessSignals::Route());
  }
  android::ClassBridge::RegisterAssets(std::string(android::AssetHelperClassName()), plan.package_assets);
  RegisterLuaExports();
  return applied;
}

}  // namespace Brem
