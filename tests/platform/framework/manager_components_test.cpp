/*
 * Exercises the framework's components as a game would reach them, by type through GameEntry, on a
 * framework root that the fixture builds anew for each test. Most tests stay within one component.
 * Others cross over: a helper set on the base component must reach localization, and world steps
 * must drive state machines and finish the unloading of scenes.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/framework/base_component.hpp"
#include "platform/framework/config_component.hpp"
#include "platform/framework/data_node_component.hpp"
#include "platform/framework/data_table_component.hpp"
#include "platform/framework/file_system_component.hpp"
#include "platform/framework/fsm_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/scene_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

using test_support::FrameworkRoot;

class ManagerComponents : public testing::Test {
 protected:
  template <class T>
  T& Get() {
    T* component = GameEntry::GetComponent<T>();
    EXPECT_NE(component, nullptr);
    return *component;
  }
  FrameworkRoot framework;
};

TEST_F(ManagerComponents, SettingsLiveInThePersistentFolder) {
  auto& settings = Get<SettingComponent>();
  settings.SetString("Brem.Setting.Language", "Korean");
  settings.Save();
  EXPECT_TRUE(std::filesystem::exists(framework.PersistentFolder() / "settings.json"));
  // Clears only the settings in memory. The saved file stays as it was, so Load brings the
  // language back.
  settings.RemoveAllSettings();
  settings.Load();
  EXPECT_EQ(settings.GetString("Brem.Setting.Language"), "Korean");
}

TEST_F(ManagerComponents, LocalizationTakesTheBaseHelper) {
  struct Upper : LocalizationHelper {
    bool ParseData(LocalizationManager& manager, std::string_view text, const std::any&) override {
      // Stores the text unchanged, whatever the type's name suggests.
      return manager.AddRawString("parsed", std::string(text));
    }
  };
  auto helper = std::make_shared<Upper>();
  Get<BaseComponent>().SetLocalizationHelper(helper);
  auto& localization = Get<LocalizationComponent>();
  // The localization manager must hold the very object given to the base component, not a helper
  // of its own.
  EXPECT_EQ(localization.Manager().GetHelper(), helper);
  EXPECT_TRUE(localization.Manager().ParseData("text"));
  EXPECT_EQ(localization.Manager().GetRawString("parsed"), "text");
}

TEST_F(ManagerComponents, ConfigReadsTypedValues) {
  auto& config = Get<ConfigComponent>();
  // Four entries, which the count at the end relies on: neither the refused duplicate nor the line
  // without a tab may change it.
  EXPECT_TRUE(config.ParseData("# game config\nMaxLevel\t60\nSpeed\t1.5\nDebug\tTRUE\nTitle\tBrem\n"));
  EXPECT_EQ(config.GetInt("MaxLevel"), 60);
  EXPECT_FLOAT_EQ(config.GetFloat("Speed"), 1.5f);
  EXPECT_TRUE(config.GetBool("Debug"));
  EXPECT_EQ(config.GetString("Title"), "Brem");
  EXPECT_EQ(config.GetInt("Title", -1), -1) << "text that is no int gives the fallback";
  EXPECT_EQ(config.GetInt("Missing", 7), 7);
  EXPECT_FALSE(config.AddConfig("MaxLevel", "1"));
  test_support::LogCapture log;
  EXPECT_FALSE(config.ParseData("NoTab\n"));
  EXPECT_EQ(config.Count(), 4u);
}

TEST_F(ManagerComponents, DataNodeTree) {
  auto& nodes = Get<DataNodeComponent>();
  // Nodes on the way are created as needed. Dot and slash both separate names, so the two paths
  // meet in one Player node with the children Stats and Name.
  nodes.SetData("Player.Stats.Level", std::int64_t{12});
  nodes.SetData("Player/Name", std::string("Ann"));
  EXPECT_EQ(std::get<std::int64_t>(nodes.GetData("Player.Stats.Level")), 12);
  EXPECT_EQ(std::get<std::string>(nodes.GetData("Player.Name")), "Ann");
  DataNode* player = nodes.GetNode("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->ChildCount(), 2u);
  // A path can start at a given node, while FullName still counts from the root.
  EXPECT_EQ(nodes.GetNode("Level", nodes.GetNode("Player.Stats"))->FullName(), "Player.Stats.Level");
  // A path that leads nowhere reads as an empty value, whereas one with an empty name in it is an
  // error.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(nodes.GetData("Player.Missing")));
  EXPECT_THROW(nodes.GetNode("Player..Stats"), DataNodeError);
  // Removing a node takes its children along, so Level is gone too.
  EXPECT_TRUE(nodes.RemoveNode("Player.Stats"));
  EXPECT_EQ(nodes.GetNode("Player.Stats.Level"), nullptr);
  EXPECT_FALSE(nodes.RemoveNode(""));  // the root stays
}

TEST_F(ManagerComponents, DataTablesOfRowsById) {
  auto& tables = Get<DataTableComponent>();
  // The table belongs to the component, which hands out a reference; it must not be used once the
  // table is destroyed.
  DataTable& items = tables.CreateDataTable("Item");
  EXPECT_THROW(tables.CreateDataTable("Item"), DataTableError);
  EXPECT_TRUE(items.ParseData("# id\tname\tprice\n1\tSword\t100\n2\tShield\t80\n"));
  ASSERT_NE(items.GetDataRow(2), nullptr);
  // The first column becomes the row's id and is not part of the row, so only name and price
  // remain.
  EXPECT_EQ(*items.GetDataRow(2), (DataTable::Row{"Shield", "80"}));
  EXPECT_EQ(items.GetDataRow(3), nullptr);
  test_support::LogCapture log;
  // Rows before the refused one stay: 3 is added, the repeated id 1 stops the parse, and 4 is
  // never read.
  EXPECT_FALSE(items.ParseData("3\tBow\t50\n1\tDuplicate\t0\n4\tNever\t0"));
  EXPECT_TRUE(items.HasDataRow(3));
  EXPECT_FALSE(items.HasDataRow(4));
  EXPECT_FALSE(items.ParseData("x\tNo id"));
  EXPECT_EQ(tables.GetDataTable("Item"), &items);
  EXPECT_TRUE(tables.DestroyDataTable("Item"));
  EXPECT_FALSE(tables.HasDataTable("Item"));
}

TEST_F(ManagerComponents, FileSystemStaysInsideItsFolder) {
  auto& files = Get<FileSystemComponent>();
  const auto root = framework.PersistentFolder() / "saves";
  FileSystem& saves = files.CreateFileSystem(root, FileSystemAccess::ReadWrite);
  saves.WriteFile("slot/1.dat", "bytes");
  EXPECT_EQ(saves.ReadFile("slot/1.dat"), "bytes");
  EXPECT_EQ(saves.ReadFile("slot/2.dat"), std::nullopt);
  EXPECT_EQ(saves.GetAllFileNames(), std::vector<std::string>{"slot/1.dat"});
  // Three ways out of the folder: a step up, an absolute path, and a path that enters slot and
  // then climbs two levels. Each is refused for reading and for writing.
  for (const char* outside : {"../settings.json", "/etc/passwd", "slot/../../x"}) {
    EXPECT_THROW(saves.ReadFile(outside), FileSystemError) << outside;
    EXPECT_THROW(saves.WriteFile(outside, "x"), FileSystemError) << outside;
  }
  EXPECT_TRUE(saves.DeleteFile("slot/1.dat"));
  EXPECT_FALSE(saves.HasFile("slot/1.dat"));

  // A file system may cover a folder that contains another one's root, and a read-only one refuses
  // writes.
  FileSystem& shipped = files.CreateFileSystem(framework.PersistentFolder(), FileSystemAccess::Read);
  EXPECT_THROW(shipped.WriteFile("new", "x"), FileSystemError);
  // The same root cannot be opened twice, even with a different access.
  EXPECT_THROW(files.CreateFileSystem(root, FileSystemAccess::Read), FileSystemError);
}

TEST_F(ManagerComponents, ScenesAreNamedRoots) {
  auto& scenes = Get<SceneComponent>();
  engine::GameObject& level = scenes.LoadScene("Level1");
  EXPECT_TRUE(scenes.SceneIsLoaded("Level1"));
  EXPECT_EQ(scenes.GetSceneRoot("Level1"), &level);
  EXPECT_THROW(scenes.LoadScene("Level1"), std::runtime_error);
  EXPECT_TRUE(scenes.UnloadScene("Level1"));
  EXPECT_FALSE(scenes.SceneIsLoaded("Level1"));
  // The scene counts as unloaded at once; its root object is looked for only after a step, which
  // gives the world a frame to remove it.
  framework.World().Step(0.1f);
  EXPECT_EQ(framework.World().Find("Level1"), nullptr);
  EXPECT_FALSE(scenes.UnloadScene("Level1"));
}

TEST_F(ManagerComponents, SoundGroupsKeepMuteAndVolume) {
  auto& sound = Get<SoundComponent>();
  EXPECT_TRUE(sound.AddSoundGroup("Music"));
  EXPECT_FALSE(sound.AddSoundGroup("Music"));
  EXPECT_FALSE(sound.AddSoundGroup(""));
  SoundGroup* music = sound.GetSoundGroup("Music");
  ASSERT_NE(music, nullptr);
  music->SetMute(true);
  music->SetVolume(0.3f);
  // Fetched again by name to show that the setting lives in the group and not in the caller's
  // copy.
  EXPECT_TRUE(sound.GetSoundGroup("Music")->Mute());
  EXPECT_FLOAT_EQ(music->Volume(), 0.3f);
  // Volumes above the range are cut to 1 instead of being refused.
  music->SetVolume(4.0f);
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
  EXPECT_EQ(sound.GetSoundGroup("Voice"), nullptr);
}

TEST_F(ManagerComponents, StateMachinesUpdateEachFrameAndShutDownWithTheFramework) {
  struct Counting : FsmState {
    int updates = 0;
    bool destroyed = false;

   protected:
    void OnUpdate(Fsm&, float, float) override { ++updates; }
    void OnDestroy(Fsm&) override { destroyed = true; }
  };
  auto& machines = Get<FsmComponent>();
  // Kept by the test as well, so its counters can still be read after the framework has shut down.
  auto state = std::make_shared<Counting>();
  auto fsm = machines.CreateFsm("ai", {state});
  EXPECT_THROW(machines.CreateFsm("ai", {std::make_shared<Counting>()}), FsmError);
  fsm->Start<Counting>();
  // Each step of the world gives a running machine exactly one update, hence two in all.
  framework.World().Step(0.1f);
  framework.World().Step(0.1f);
  EXPECT_EQ(state->updates, 2);
  GameEntry::ShutdownFramework();
  EXPECT_TRUE(state->destroyed);
  EXPECT_EQ(machines.Count(), 0u);
}

TEST_F(ManagerComponents, ResourceSettings) {
  auto& resource = Get<ResourceComponent>();
  resource.SetResourceMode(ResourceMode::Updatable);
  resource.SetCurrentVariant("ko-kr");
  EXPECT_EQ(resource.GetResourceMode(), ResourceMode::Updatable);
  EXPECT_EQ(resource.CurrentVariant(), "ko-kr");
  // The read-write path was never set here; it starts out as the persistent folder.
  EXPECT_EQ(resource.ReadWritePath(), framework.PersistentFolder());
}

}  // namespace
}  // namespace framework_test
