#include "shell/boot_plan.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/layers.hpp"
#include "platform/engine/sorting_layers.hpp"
#include "shell/boot_settings.hpp"
#include "tests/support/ended_process.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

using Brem::ApplyBootPlan;
using Brem::PlanBoot;
using framework::ProjectFile;
using test_support::TempFolder;

Brem::BootPlan PlanOf(const TempFolder& folder, std::string_view project_json,
                      Brem::HostOptions options = {}) {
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
  EXPECT_EQ(plan.entrance_procedure, "ProcedureLaunch");
  EXPECT_FALSE(plan.scripts.package_assets);
  EXPECT_EQ(plan.lua_cleanup_interval, 60.0f);
}

TEST(BootPlanTest, PackageModeTakesTheEntranceAndTheCommandLineTheDeviceId) {
  TempFolder folder;
  Brem::HostOptions options;
  options.device_id = "bot-7";
  const auto plan = PlanOf(folder,
                           R"({"base": {"editorResourceMode": false}, "procedure": {"entrance": "ProcedureUpdateResource"},
                               "application": {"platform": "Android"}, "device": {"id": "from-file"},
                               "lua": {"unloadUnusedAssetsInterval": -1}, "network": {"maxPacketLength": 4096}})",
             options);
  EXPECT_FALSE(plan.EditorMode());
  EXPECT_EQ(plan.entrance_procedure, "ProcedureUpdateResource");
  EXPECT_FALSE(plan.scripts.work_tree.has_value());
  EXPECT_TRUE(plan.scripts.package_assets);
  EXPECT_EQ(plan.application.device_id, "bot-7");
  EXPECT_EQ(plan.lua_cleanup_interval, -1.0f);
  EXPECT_EQ(plan.max_packet_length, 4096);
  EXPECT_EQ(PlanOf(folder, "{}").max_packet_length, 16 * 1024 * 1024);
  EXPECT_TRUE(PlanOf(folder, "{}").tls_ca_file.empty());
}

TEST(BootPlanTest, TheExtraCertificateAuthorityIsAFileBesideTheProject) {
  TempFolder folder;
  folder.Write("game/certs/ca.pem", "-----BEGIN CERTIFICATE-----\n");
  EXPECT_EQ(PlanOf(folder, R"({"tls": {"caFile": "certs/ca.pem"}})").tls_ca_file,
            folder / "game/certs/ca.pem");
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>(
                  [&] { PlanOf(folder, R"({"tls": {"caFile": "certs/none.pem"}})"); }),
              testing::HasSubstr("tls.caFile names no file"));
}

TEST(BootPlanTest, WebTransfersTakeTheWebRequestSectionAndTheCaFile) {
  TempFolder folder;
  folder.Write("game/ca.pem", "-----BEGIN CERTIFICATE-----\n");
  const auto defaults = PlanOf(folder, "{}").web_transfers;
  EXPECT_EQ(defaults.timeout_seconds, 30.0);
  EXPECT_EQ(defaults.parallel_transfers, 4);
  EXPECT_FALSE(defaults.allow_plain_http);
  EXPECT_TRUE(defaults.ca_file.empty());
  const auto set =
      PlanOf(folder, R"({"webRequest": {"timeout": 2.5, "parallelTransfers": 8, "allowPlainHttp": true},
                                      "tls": {"caFile": "ca.pem"}})")
          .web_transfers;
  EXPECT_EQ(set.timeout_seconds, 2.5);
  EXPECT_EQ(set.parallel_transfers, 8);
  EXPECT_TRUE(set.allow_plain_http);
  EXPECT_EQ(set.ca_file, folder / "game/ca.pem");
  for (const std::string bad :
       {R"({"webRequest": {"timeout": 0}})", R"({"webRequest": {"timeout": 3601}})",
        R"({"webRequest": {"parallelTransfers": 0}})", R"({"webRequest": {"parallelTransfers": 65}})"}) {
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { PlanOf(folder, bad); }),
                testing::HasSubstr("webRequest."))
        << bad;
  }
  EXPECT_THROW(PlanOf(folder, R"({"webRequest": {"allowPlainHttp": "yes"}})"), std::runtime_error);
}

TEST(BootPlanTest, WssVerificationIsOnUnlessTheProjectTurnsItOff) {
  TempFolder folder;
  EXPECT_TRUE(PlanOf(folder, "{}").wss_verify);
  EXPECT_TRUE(PlanOf(folder, R"({"network": {"wssVerify": true}})").wss_verify);
  EXPECT_FALSE(PlanOf(folder, R"({"network": {"wssVerify": false}})").wss_verify);
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>(
                  [&] { PlanOf(folder, R"({"network": {"wssVerify": "no"}})"); }),
              testing::HasSubstr("network.wssVerify"));
}

TEST(BootPlanTest, ProjectsTheHostCannotRunAreRefused) {
  TempFolder folder;
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>(
                  [&] { PlanOf(folder, R"({"procedure": {"entrance": 5}})"); }),
              testing::HasSubstr("procedure.entrance"));
  EXPECT_THROW(PlanOf(folder, R"({"crypt": {"globalKey": "short"}})"), std::exception);
  EXPECT_THROW(PlanOf(folder, R"({"lua": {"unloadUnusedAssetsInterval": "often"}})"), std::runtime_error);
  EXPECT_THROW(PlanOf(folder, R"({"application": {"platform": "Amiga"}})"), std::invalid_argument);
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>(
                  [&] { PlanOf(folder, R"({"network": {"maxPacketLength": 5}})"); }),
              testing::HasSubstr("network.maxPacketLength"));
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

TEST(BootPlanTest, ApplicationFactsAndLayerNamesComeFromTheProjectFile) {
  TempFolder folder;
  const auto defaults = PlanOf(folder, "{}");
  EXPECT_EQ(defaults.application.screen_width, 1920);
  EXPECT_EQ(defaults.application.screen_height, 1080);
  EXPECT_EQ(defaults.application.screen_dpi, 96.0f);
  EXPECT_EQ(defaults.application.refresh_rate, 60);
  EXPECT_EQ(defaults.application.orientation, "LandscapeLeft");
  EXPECT_EQ(defaults.application.install_mode, "DeveloperBuild");
  EXPECT_EQ(defaults.application.sandbox_type, "NotSandboxed");
  EXPECT_EQ(defaults.application.engine_version, "Brem 1.0");
  EXPECT_EQ(defaults.application.reachability, engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_TRUE(defaults.layer_names.empty());
  EXPECT_TRUE(defaults.application.batch_mode) << "headless";
  Brem::HostOptions windowed;
  windowed.window = true;
  EXPECT_FALSE(PlanOf(folder, "{}", windowed).application.batch_mode) << "--window shows the UI";

  const auto plan = PlanOf(folder, R"({"application": {
      "screenWidth": 720, "screenHeight": 1280, "screenDpi": 320.5, "refreshRate": 120,
      "orientation": "Portrait", "installMode": "Store", "sandboxType": "Sandboxed",
      "engineVersion": "Brem 2.1", "internetReachability": "ReachableViaCarrierDataNetwork"},
      "layers": {"9": "Effects", "31": "Overlay", "4": ""}})");
  const auto names = engine::Layers::LayerToName(9);
  {
    const auto applied = ApplyBootPlan(plan);
    const auto facts = engine::Application::Facts();
    EXPECT_EQ(facts->screen_width, 720);
    EXPECT_EQ(facts->screen_height, 1280);
    EXPECT_EQ(facts->screen_dpi, 320.5f);
    EXPECT_EQ(facts->refresh_rate, 120);
    EXPECT_EQ(facts->orientation, "Portrait");
    EXPECT_EQ(facts->install_mode, "Store");
    EXPECT_EQ(facts->sandbox_type, "Sandboxed");
    EXPECT_EQ(facts->engine_version, "Brem 2.1");
    EXPECT_EQ(facts->Reachability(), 1);
    EXPECT_EQ(engine::Layers::NameToLayer("Effects"), 9);
    EXPECT_EQ(engine::Layers::LayerToName(31), "Overlay");
    EXPECT_EQ(engine::Layers::NameToLayer("Water"), -1) << "layer 4 lost its name";
    EXPECT_EQ(engine::Layers::NameToLayer("UI"), 5) << "the other defaults stay";
  }
  EXPECT_EQ(engine::Layers::LayerToName(9), names);
  EXPECT_EQ(engine::Layers::NameToLayer("Water"), 4);
}

TEST(BootPlanTest, BadApplicationFactsAndLayerNamesAreRefusedNamingTheMember) {
  TempFolder folder;
  const std::pair<const char*, const char*> cases[] = {
      {R"({"application": {"screenWidth": 0}})", "application.screenWidth must be from 1 to 65535"},
      {R"({"application": {"screenHeight": 4294967297}})",
       "application.screenHeight must be from 1 to 65535"},
      {R"({"application": {"screenWidth": 1.5}})", "application.screenWidth must be an integer"},
      {R"({"application": {"screenDpi": -96}})", "application.screenDpi must be above 0 and at most 10000"},
      {R"({"application": {"screenDpi": "high"}})", "application.screenDpi must be a number"},
      {R"({"application": {"refreshRate": 1001}})", "application.refreshRate must be from 1 to 1000"},
      {R"({"application": {"orientation": "Sideways"}})",
       "application.orientation must be one of Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, "
       "AutoRotation"},
      {R"({"application": {"installMode": "Pirated"}})",
       "application.installMode must be one of Unknown, Store, DeveloperBuild, Adhoc, Enterprise, Editor"},
      {R"({"application": {"sandboxType": 1}})", "application.sandboxType must be a string"},
      {R"({"application": {"engineVersion": 2}})", "application.engineVersion must be a string"},
      {R"({"application": {"internetReachability": 2}})",
       "application.internetReachability must be a string"},
      {R"({"application": {"internetReachability": "Wifi"}})",
       "application.internetReachability must be one of NotReachable, ReachableViaCarrierDataNetwork, "
       "ReachableViaLocalAreaNetwork"},
      {R"({"layers": {"32": "Far"}})", "layers.32 is not a layer number from 0 to 31"},
      {R"({"layers": {"09": "Far"}})", "layers.09 is not a layer number from 0 to 31"},
      {R"({"layers": {"Effects": 9}})", "layers.Effects is not a layer number from 0 to 31"},
      {R"({"layers": {"9": 9}})", "layers.9 must be a string"},
      {R"({"layers": ["Default"]})", "project section \"layers\" must be an object"},
  };
  for (const auto& [project, error] : cases) {
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { PlanOf(folder, project); }),
                testing::HasSubstr(error))
        << project;
  }
}

TEST(BootPlanTest, ScriptPermissionsComeFromTheScriptsSection) {
  TempFolder folder;
  const auto defaults = PlanOf(folder, "{}").lua_environment;
  EXPECT_FALSE(defaults.allow_binary_chunks);
  EXPECT_FALSE(defaults.allow_commands);
  EXPECT_FALSE(defaults.allow_debug);
  EXPECT_EQ(defaults.memory_limit, std::size_t{1024} << 20);

  const auto given = PlanOf(folder, R"({"scripts": {"allowBinaryChunks": true, "allowCommands": true,
      "allowDebug": true, "memoryLimitMB": 64}})")
                         .lua_environment;
  EXPECT_TRUE(given.allow_binary_chunks);
  EXPECT_TRUE(given.allow_commands);
  EXPECT_TRUE(given.allow_debug);
  EXPECT_EQ(given.memory_limit, std::size_t{64} << 20);

  const std::pair<const char*, const char*> bad[] = {
      {R"({"scripts": {"memoryLimitMB": 0}})", "scripts.memoryLimitMB must be from 1 to 1048576"},
      {R"({"scripts": {"memoryLimitMB": 4294967297}})", "scripts.memoryLimitMB must be from 1 to 1048576"},
      {R"({"scripts": {"allowDebug": "yes"}})", "scripts.allowDebug must be true or false"},
  };
  for (const auto& [project, error] : bad) {
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { PlanOf(folder, project); }),
                testing::HasSubstr(error))
        << project;
  }
}

TEST(BootPlanTest, ApplyingRemovesTemporariesOfEndedProcessesFromThePersistentFolder) {
  TempFolder folder;
  const auto plan = PlanOf(folder, "{}");
  const auto persistent = *plan.application.persistent_data_path;
  const std::string stale =
      test_support::AtomicTemporaryName("settings.json", test_support::EndedProcessId());
  const std::string live = test_support::AtomicTemporaryName("player_prefs.json", ::getpid());
  const std::string download = "Lua.zip.part";
  for (const std::string& name : {stale, live, download}) {
    folder.Write(persistent / name, "left");
  }
  const auto applied = ApplyBootPlan(plan);
  EXPECT_FALSE(std::filesystem::exists(persistent / stale));
  EXPECT_TRUE(std::filesystem::exists(persistent / live));
  EXPECT_TRUE(std::filesystem::exists(persistent / download));
}

TEST(BootPlanTest, SortingLayersComeFromTheEngineSectionAndAreRefusedWhenBad) {
  TempFolder folder;
  EXPECT_TRUE(PlanOf(folder, "{}").sorting_layers.empty());
  const auto plan = PlanOf(folder, R"({"engine": {"sortingLayers": ["Back", "Default", "Popup"]}})");
  const auto before = engine::SortingLayers::Names();
  {
    const auto applied = ApplyBootPlan(plan);
    EXPECT_EQ(engine::SortingLayers::Names(),
              (std::vector<std::string>{"Back", "Default", "Popup", "UIOverlay"}));
  }
  EXPECT_EQ(engine::SortingLayers::Names(), before);

  const std::pair<const char*, const char*> cases[] = {
      {R"({"engine": {"sortingLayers": "Top"}})", "engine.sortingLayers must be a list of names"},
      {R"({"engine": {"sortingLayers": ["Top", 3]}})", "engine.sortingLayers must be a list of names"},
      {R"({"engine": {"sortingLayers": [""]}})", "engine.sortingLayers must be a list of names"},
      {R"({"engine": {"sortingLayers": ["Top", "Top"]}})", "engine.sortingLayers names \"Top\" twice"},
  };
  for (const auto& [project, error] : cases) {
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] { PlanOf(folder, project); }),
                testing::HasSubstr(error))
        << project;
  }
}

}  // namespace
}  // namespace brem_test
