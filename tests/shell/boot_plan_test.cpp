#include "shell/boot_plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"
#include "shell/boot_settings.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using Brem::ApplyBootPlan;
using Brem::PlanBoot;
using framework::ProjectFile;
using test_support::TempFolder;

Brem::BootPlan PlanOf(const TempFolder& folder, std::string_view project_json, Brem::HostOptions options = {}) {
  folder.Write("game/project.json", project_json);
  return PlanBoot(ProjectFile::Load(folder / "game"), options);
}

TEST(BootPlanTest, EveryPathIsAbsoluteAndResolvedInTheProjectFolder) {
  TempFolder folder;
  const auto plan = PlanOf(folder, R"({"application": {"streamingAssetsPath": "shipped"},
                                       "android": {"packageAssets": "/opt/assets"}})");
  const auto game = folder / "game";
  EXPECT_EQ(plan.project_folder, game);
  EXPECT_EQ(plan.project_file, game / "project.json");
  EXPECT_EQ(plan.application.persistent_data_path, game / "Persistent");
  EXPECT_EQ(plan.application.streaming_assets_path, game / "shipped");
  EXPECT_EQ(plan.package_assets, "/opt/assets");
  EXPECT_TRUE(plan.EditorMode());
  EXPECT_EQ(plan.scripts.persistent, game / "Persistent");
  EXPECT_EQ(plan.scripts.work_tree, game / "Product");
  EXPECT_FALSE(plan.scripts.bundle.has_value());
  EXPECT_FALSE(plan.scripts.package_assets);
  EXPECT_EQ(plan.lua_cleanup_interval, 60.0f);
}

TEST(BootPlanTest, PackageModeTakesTheBundleAndTheCommandLineTheDeviceId) {
  TempFolder folder;
  Brem::HostOptions options;
  options.device_id = "bot-7";
  const auto plan = PlanOf(folder,
                           R"({"base": {"editorResourceMode": false}, "scripts": {"bundle": "out/scripts.dat"},
                               "application": {"platform": "Android"}, "device": {"id": "from-file"},
                               "lua": {"unloadUnusedAssetsInterval": -1}})",
                           options);
  EXPECT_FALSE(plan.EditorMode());
  EXPECT_EQ(plan.scripts.bundle, folder / "game/out/scripts.dat");
  EXPECT_FALSE(plan.scripts.work_tree.has_value());
  EXPECT_TRUE(plan.scripts.package_assets);
  EXPECT_EQ(plan.application.device_id, "bot-7");
  EXPECT_EQ(plan.lua_cleanup_interval, -1.0f);
}

TEST(BootPlanTest, ProjectsTheHostCannotRunAreRefused) {
  TempFolder folder;
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>(
                  [&] { PlanOf(folder, R"({"base": {"editorResourceMode": false}})"); }),
              testing::HasSubstr("package mode needs \"scripts\""));
  EXPECT_THROW(PlanOf(folder, R"({"crypt": {"globalKey": "short"}})"), std::exception);
  EXPECT_THROW(PlanOf(folder, R"({"lua": {"unloadUnusedAssetsInterval": "often"}})"), std::runtime_error);
  EXPECT_THROW(PlanOf(folder, R"({"application": {"platform": "Amiga"}})"), std::invalid_argument);
}

TEST(BootPlanTest, ApplyingSetsTheProcessSettingsAndTheirGuardPutsBackWhatWasThere) {
  TempFolder folder;
  auto plan = PlanOf(folder, R"({"crypt": {"globalKey": "ABCDEFGHIJKLMNOP"}, "device": {"id": "applied"}})");
  const auto directory = std::filesystem::current_path();
  const auto facts = engine::Application::SavedFacts();
  const auto key = Brem::Crypt::ABPassWord();
  const auto assets = android::ClassBridge::Current();
  {
    const auto applied = ApplyBootPlan(plan);
    EXPECT_EQ(std::filesystem::current_path(), folder / "game");
    EXPECT_EQ(engine::Application::Facts()->device_id, "applied");
    EXPECT_EQ(engine::Application::Facts()->persistent_data_path, folder / "game/Persistent");
    EXPECT_EQ(Brem::Crypt::ABPassWord(), "ABCDEFGHIJKLMNOP");
    EXPECT_NE(android::ClassBridge::OpenAssets(android::AssetHelperClassName()), nullptr);
  }
  EXPECT_EQ(std::filesystem::current_path(), directory);
  EXPECT_EQ(engine::Application::SavedFacts(), facts);
  EXPECT_EQ(Brem::Crypt::ABPassWord(), key);
  EXPECT_EQ(android::ClassBridge::Current().assets, assets.assets);

  // A setting refused on the way leaves nothing changed.
  plan.application.device_id = "not a valid id";
  EXPECT_THROW((void)ApplyBootPlan(plan), std::invalid_argument);
  EXPECT_EQ(std::filesystem::current_path(), directory);
  EXPECT_EQ(Brem::Crypt::ABPassWord(), key);
  EXPECT_EQ(engine::Application::SavedFacts(), facts);
}

}  // namespace
}  // namespace brem_test
