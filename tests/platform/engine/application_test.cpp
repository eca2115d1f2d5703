/*
 * Covers the process-wide application facts, the device id kept on disk, platform names, URL
 * opening and the shader registry. Configure takes a config and publishes facts, which readers
 * hold as a snapshot through a pointer; later changes show only in a newly fetched one. A device
 * id set in the config wins, and otherwise one is kept in the persistent data folder. The tests
 * that call Configure hold a settings guard, since its effect is not bound to any object of the
 * test.
 */
#include "platform/engine/application.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/device_id.hpp"
#include "platform/engine/shader.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

TEST(ApplicationTest, ConfiguredValuesWinAndTheMachineFillsTheRest) {
  test_support::ScopedProcessSettings settings;
  test_support::TempFolder folder;
  ApplicationConfig config;
  config.platform = RuntimePlatform::Android;
  config.version = "2.3.4";
  config.persistent_data_path = folder.Path() / "persistent";
  config.streaming_assets_path = folder.Path() / "streaming";
  config.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  config.device_model = "Bot";
  config.region_code = "DE";
  config.screen_width = 800;
  Application::Configure(config);

  auto facts = Application::Facts();
  EXPECT_EQ(facts->platform, RuntimePlatform::Android);
  EXPECT_EQ(facts->platform_name, "Android");
  EXPECT_EQ(facts->version, "2.3.4");
  EXPECT_EQ(facts->persistent_data_path, folder.Path() / "persistent");
  EXPECT_EQ(facts->Reachability(), 1);
  EXPECT_EQ(facts->device_model, "Bot");
  EXPECT_EQ(facts->region_code, "DE");
  EXPECT_EQ(facts->screen_width, 800);
  // These were not configured and differ from machine to machine, so the test can only ask that
  // something plausible was filled in.
  EXPECT_FALSE(facts->device_name.empty());
  EXPECT_FALSE(facts->operating_system.empty());
  EXPECT_GE(facts->processor_count, 1);
  EXPECT_GT(facts->system_memory_mb, 0);

  Application::SetReachability(NetworkReachability::NotReachable);
  EXPECT_EQ(Application::Facts()->Reachability(), 0);
  EXPECT_EQ(facts->Reachability(), 1);  // snapshots never change under a reader
}

TEST(ApplicationTest, DeviceIdIsStableAcrossRunsUnlessOverridden) {
  test_support::ScopedProcessSettings settings;
  test_support::TempFolder folder;
  ApplicationConfig config;
  config.persistent_data_path = folder.Path();
  Application::Configure(config);
  std::string first = Application::Facts()->device_id;
  EXPECT_EQ(first.size(), 32u);
  EXPECT_TRUE(IsValidDeviceId(first));

  // Configuring again on the same folder plays the part of a second run: the id has to come back
  // from there, not be made anew.
  Application::Configure(config);
  EXPECT_EQ(Application::Facts()->device_id, first);

  // A configured id need not have the 32 characters of a generated one; this has 8.
  config.device_id = "bot-0042";
  Application::Configure(config);
  EXPECT_EQ(Application::Facts()->device_id, "bot-0042");

  // The empty string is refused like the others. It counts as an id that was set, unlike a config
  // in which none was set at all.
  for (const char* bad : {"", "has space", "semi;colon", "../up"}) {
    config.device_id = bad;
    EXPECT_THROW(Application::Configure(config), std::invalid_argument) << bad;
  }
}

TEST(ApplicationTest, DamagedDeviceIdFileIsReplaced) {
  test_support::TempFolder folder;
  ReportCapture reports;
  // The temporary stream closes at the end of this statement, so the text is on disk before the id
  // is loaded.
  std::ofstream(folder.Path() / "device_id") << "not valid!\n";
  std::string id = LoadOrCreateDeviceId(folder.Path());
  EXPECT_TRUE(IsValidDeviceId(id));
  // The second call gives the same id only if the first one wrote its replacement back.
  EXPECT_EQ(LoadOrCreateDeviceId(folder.Path()), id);
  EXPECT_TRUE(reports.Contains(Severity::Warning, "damaged"));
}

TEST(ApplicationTest, ConcurrentFirstRunsAgreeOnOneDeviceId) {
  test_support::TempFolder folder;
  // Sized before any thread starts, so each thread writes to its own element and nothing moves.
  // The elements are read only after the joins.
  std::vector<std::string> ids(8);
  std::vector<std::thread> threads;
  for (auto& id : ids) {
    threads.emplace_back([&id, &folder] { id = LoadOrCreateDeviceId(folder.Path()); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& id : ids) {
    EXPECT_EQ(id, ids.front());
  }
}

TEST(ApplicationTest, PlatformNamesRoundTrip) {
  for (auto platform :
       {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsEditor, RuntimePlatform::OSXPlayer,
        RuntimePlatform::IPhonePlayer, RuntimePlatform::Android}) {
    EXPECT_EQ(ParseRuntimePlatform(RuntimePlatformName(platform)), platform);
  }
  EXPECT_THROW(ParseRuntimePlatform("Amiga"), std::invalid_argument);
}

TEST(ApplicationTest, OpenUrlOnlyReportsTheUrl) {
  ReportCapture reports;
  Application::OpenURL("https://example.com/update?x=1;rm -rf /");
  // The text after the semicolon must turn up unchanged: the URL is reported as one string.
  EXPECT_TRUE(reports.Contains(Severity::Info, "https://example.com/update?x=1;rm -rf /"));
}

TEST(ShaderTest, FoundByNameOnceRegistered) {
  // The registry is reached through static calls, so no other test in this program may register
  // this name.
  EXPECT_EQ(Shader::Find("test/Unknown"), nullptr);
  auto shader = Shader::Ensure("test/Grey");
  EXPECT_EQ(Shader::Find("test/Grey"), shader);
  EXPECT_EQ(Shader::Ensure("test/Grey"), shader);
  EXPECT_EQ(shader->GetName(), "test/Grey");
}

}  // namespace
}  // namespace engine_test
