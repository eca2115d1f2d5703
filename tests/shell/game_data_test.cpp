/*
 * Drives the game data component of a booted host: it reads build information and a default
 * dictionary from text assets, and keeps a test resource name in the saved settings. Tests write
 * an asset, run one operation through LogOf and compare both the log records and the state left
 * behind. What was saved is checked by loading the settings file into a second store. The later
 * tests reach the same component from Lua, fill a version reply from JSON, and check that asset
 * paths leading out of the project folder are refused.
 */
#include "shell/game_data_component.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/localization_component.hpp"
#include "platform/framework/project_file.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/setting_store.hpp"
#include "shell/game.hpp"
#include "shell/host_options.hpp"
#include "shell/version_data.hpp"
#include "shell/xml_localization_helper.hpp"
#include "tests/support/boot_fixture.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/lit_json_helper.hpp"

namespace brem_test {
namespace {

using framework::LogLevel;
using test_support::BootFixture;

// Both paths are relative to the project folder; the last test of this file shows that others are
// refused.
constexpr const char* kAssets = R"({"gameData": {"buildInfo": "boot/BuildInfo.txt",
                                                "defaultDictionary": "boot/DefaultDictionary.xml"}})";

// A host with the two boot assets named by the project; the test writes them.
class GameDataTest : public ::testing::Test {
 protected:
  // The host is stepped once before a test body runs. GameData() dereferences the component
  // without a check, so it is usable only after the boot has set it.
  GameDataTest() : boot_(BootFixture::ScriptsOnly(true, kAssets)) { boot_.Step(); }

  Brem::GameDataComponent& GameData() { return *Brem::Game::GameData.Get(); }
  // The log records a call of the game data component wrote.
  std::vector<std::pair<LogLevel, std::string>> LogOf(void (Brem::GameDataComponent::*operation)()) {
    // Clearing first leaves only the records of this one call, so a test can compare the whole
    // list and notice an extra record too.
    boot_.Log().Clear();
    (GameData().*operation)();
    std::vector<std::pair<LogLevel, std::string>> lines;
    for (const auto& record : boot_.Log().Records()) {
      lines.emplace_back(record.level, record.message);
    }
    return lines;
  }
  // Builds a new store from the file instead of asking the running component, so a value found
  // here has really reached the disk.
  framework::SettingStore SavedSettings() {
    framework::SettingStore store(boot_.Persistent() / framework::SettingComponent::kFileName);
    store.Load();
    return store;
  }

  BootFixture boot_;
};

using Lines = std::vector<std::pair<LogLevel, std::string>>;

TEST_F(GameDataTest, BuildInfoIsReadFromTheAssetOrLoggedAndLeftEmpty) {
  struct Case {
    std::optional<std::string> text;  // none: no file
    Lines log;
    std::optional<std::string> version;  // none: BuildInfo stays empty
  };
  const Lines not_found{{LogLevel::Info, "Build info can not be found or empty."}};
  const Lines failure{{LogLevel::Warning, "Parse build info failure."}};
  // The readable text carries a member that BuildInfo does not have, which is ignored without a
  // log record. The failing texts are an object cut short, a word where a number belongs, and an
  // array in place of an object.
  const std::vector<Case> cases = {
      {std::nullopt, not_found, std::nullopt},
      {"", not_found, std::nullopt},
      {R"({"GameVersion": "1.4.2", "InternalGameVersion": 42, "CheckVersionUrl": "https://check",
           "GameResourceName": "brem", "Unknown": [1]})",
       {},
       "1.4.2"},
      {R"({"GameVersion": "1.4.2")", failure, std::nullopt},
      {R"({"InternalGameVersion": "forty-two"})", failure, std::nullopt},
      {"[1, 2]", failure, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(no file)"));
    // A parse that fails after one that worked leaves the build info empty.
    boot_.Write("boot/BuildInfo.txt", R"({"GameVersion": "earlier"})");
    // Loads a known build info first, so that each case shows whether its own call kept, replaced
    // or dropped it.
    GameData().InitGameData();
    ASSERT_NE(GameData().GetBuildInfo(), nullptr);
    if (c.text) {
      boot_.Write("boot/BuildInfo.txt", *c.text);
    } else {
      // The project folder is the parent of the persistent folder here, which is how the asset
      // written by boot_.Write is found again for removal.
      std::filesystem::remove(boot_.Persistent().parent_path() / "boot/BuildInfo.txt");
    }
    EXPECT_EQ(LogOf(&Brem::GameDataComponent::InitGameData), c.log);
    // The expected log picks the outcome. An Info record means that there was nothing to read, and
    // the earlier object stays. No record means that the text was parsed and replaced it. A
    // Warning means that the parse failed, and the pointer is null afterwards.
    if (!c.log.empty() && c.log.front().first == LogLevel::Info) {
      // Nothing to read keeps what was there.
      ASSERT_NE(GameData().GetBuildInfo(), nullptr);
      EXPECT_EQ(GameData().GetBuildInfo()->GameVersion, "earlier");
    } else if (c.version) {
      const auto& info = *GameData().GetBuildInfo();
      EXPECT_EQ(info.GameVersion, *c.version);
      EXPECT_EQ(info.InternalGameVersion, 42);
      EXPECT_EQ(info.CheckVersionUrl, "https://check");
      EXPECT_EQ(info.GameResourceName, "brem");
    } else {
      EXPECT_EQ(GameData().GetBuildInfo(), nullptr);
    }
  }
}

TEST_F(GameDataTest, TheDefaultDictionaryGoesToTheLocalizationManagersXmlParser) {
  auto& localization = *Brem::Game::Localization.Get();
  // The boot root installs the XML parser.
  EXPECT_NE(dynamic_cast<const Brem::XmlLocalizationHelper*>(localization.Manager().GetHelper().get()),
            nullptr);
  // The dictionary written below is tagged English, so the language is fixed here and not left to
  // whatever the boot chose.
  localization.SetLanguage(framework::Language::English);
  EXPECT_EQ(LogOf(&Brem::GameDataComponent::InitDefaultDictionary),
            (Lines{{LogLevel::Info, "Default dictionary can not be found or empty."}}));

  boot_.Write("boot/DefaultDictionary.xml", R"(<Dictionaries>
    <Dictionary Language="English"><String Key="RetryButton" Value="Retry"/></Dictionary>
  </Dictionaries>)");
  EXPECT_EQ(LogOf(&Brem::GameDataComponent::InitDefaultDictionary), Lines{});
  EXPECT_EQ(localization.Manager().GetRawString("RetryButton"), "Retry");

  // Plain text without any element. It has 11 + 1 + 5 = 17 characters, so the offset 17 in the
  // expected message is the end of the text. Two warnings follow in a fixed order: first the one
  // with the exception, then the one saying that the default dictionary failed.
  boot_.Write("boot/DefaultDictionary.xml", "RetryButton\tRetry");
  EXPECT_EQ(LogOf(&Brem::GameDataComponent::InitDefaultDictionary),
            (Lines{{LogLevel::Warning,
                    "Can not parse dictionary data with exception 'No document element found at offset 17'."},
                   {LogLevel::Warning, "Parse default dictionary failure."}}));
  // The failed parse neither adds an entry nor removes the one read before it.
  EXPECT_EQ(localization.Manager().DictionaryCount(), 1u);
}

TEST_F(GameDataTest, TheTestResourceNameIsStoredAndRemovedAndSavedAtOnce) {
  boot_.Write("boot/BuildInfo.txt", R"({"GameResourceName": "brem"})");
  GameData().InitGameData();
  // This reference points at the component's own object. InitGameData can replace or drop that
  // object, so it must not run again while the reference is in use.
  const Brem::BuildInfo& info = *GameData().GetBuildInfo();
  const char* key = Brem::BuildInfo::TestResourceNameKey;
  EXPECT_STREQ(key, "__TestResourceNameKey__");

  // The result tells whether the stored setting changed. Removing a name that was never stored
  // changes nothing and gives false, as does storing the same name twice.
  EXPECT_FALSE(info.SetTestResourceName(false)) << "never set";
  EXPECT_EQ(info.GetTestReourceName(), "");
  EXPECT_TRUE(info.SetTestResourceName(true));
  // The stored name is GameResourceName with "_test" added, so "brem" becomes "brem_test".
  EXPECT_EQ(info.GetTestReourceName(), "brem_test");
  EXPECT_EQ(SavedSettings().GetString(key), "brem_test");
  EXPECT_FALSE(info.SetTestResourceName(true)) << "the same name again";

  EXPECT_TRUE(info.SetTestResourceName(false));
  EXPECT_EQ(info.GetTestReourceName(), "");
  // Saved at once: the next launch does not see the test name again.
  EXPECT_FALSE(SavedSettings().HasSetting(key));
  EXPECT_FALSE(info.SetTestResourceName(false));
}

TEST_F(GameDataTest, ScriptsReachTheComponentAndTheRecords) {
  boot_.Write("boot/BuildInfo.txt", R"({"GameVersion": "2.0", "GameResourceName": "brem"})");
  // The asset already exists when the script starts, yet BuildInfo is nil until InitGameData is
  // called. Members that the text leaves out keep their defaults, which is why the JSON shows 0
  // and "" for two of them. The expected value is two literals joined by the compiler, with the
  // blank before the key at the end of the first.
  EXPECT_EQ(boot_.Eval<std::string>(R"(
    local data = Brem.Game.GameData
    assert(data.BuildInfo == nil and data.IsClientMode == false and data.UICamera == nil)
    data:InitGameData()
    data.IsClientMode = true
    local camera = Engine.GameObject("world"):AddComponent(Engine.Camera)
    data.MainCamera = camera
    assert(data.MainCamera == camera and Brem.Game.GameData.IsClientMode)
    assert(data.BuildInfo:SetTestResourceName(true) and data.BuildInfo:GetTestReourceName() == "brem_test")
    return Brem.LitJsonHelper.ToJson(data.BuildInfo) .. " " .. Brem.BuildInfo.TestResourceNameKey)"),
            R"({"GameVersion":"2.0","InternalGameVersion":0,"CheckVersionUrl":"","GameResourceName":"brem"} )"
            "__TestResourceNameKey__");
  // Scripts may assign IsClientMode and MainCamera, as above, but neither the component itself nor
  // its BuildInfo. The assignment raises an error and is not silently dropped.
  EXPECT_THAT(test_support::MessageOf<std::exception>([&] { boot_.Eval<bool>("Brem.Game.GameData = nil"); }),
              testing::HasSubstr("read-only"));
  EXPECT_THAT(test_support::MessageOf<std::exception>(
                  [&] { boot_.Eval<bool>("Brem.Game.GameData.BuildInfo = nil"); }),
              testing::HasSubstr("read-only"));
}

TEST_F(GameDataTest, TheVersionReplyFillsItsMembersByName) {
  // Members are matched by name, so their order in the text is free. A null for a string member
  // and a negative hash code are both accepted.
  const auto reply = Brem::LitJsonHelper::ToObject<Brem::VersionData>(R"({
    "ForceGameUpdate": true, "GameUpdateUrl": "https://packs/", "AndroidAppUrl": "https://store",
    "LatestGameVersion": "", "InternalGameVersion": 2, "InternalResourceVersion": 17,
    "VersionListLength": 100, "VersionListHashCode": -5, "VersionListZipLength": 60,
    "VersionListZipHashCode": 9, "IosAppUrl": null})");
  EXPECT_TRUE(reply.ForceGameUpdate);
  EXPECT_EQ(reply.GameUpdateUrl, "https://packs/");
  EXPECT_EQ(reply.AndroidAppUrl, "https://store");
  EXPECT_EQ(reply.InternalGameVersion, 2);
  EXPECT_EQ(reply.InternalResourceVersion, 17);
  EXPECT_EQ(reply.VersionListHashCode, -5);
  EXPECT_EQ(reply.VersionListZipHashCode, 9);
  // A script passes the type as the second argument where C++ uses the template argument. A member
  // that the text sets comes back as a number.
  EXPECT_EQ(boot_.Eval<int>("return Brem.LitJsonHelper.ToObject('{\"VersionListLength\": 7}', "
                            "Brem.VersionData).VersionListLength"),
            7);
}

TEST(GameDataPlanTest, AssetPathsMustStayInsideTheProjectFolder) {
  test_support::TempFolder folder;
  // One path climbs out with "..", the other is absolute.
  for (const char* project : {R"({"gameData": {"buildInfo": "../BuildInfo.txt"}})",
                              R"({"gameData": {"defaultDictionary": "/etc/passwd"}})"}) {
    folder.Write("game/project.json", project);
    // Load and PlanBoot are both inside the lambda, so the check holds whichever of them refuses
    // the path. The expected text stops after "gameData." because the two projects break different
    // members.
    EXPECT_THAT(test_support::MessageOf<std::runtime_error>([&] {
                  Brem::PlanBoot(framework::ProjectFile::Load(folder / "game"), Brem::HostOptions{});
                }),
                testing::HasSubstr("project member gameData."))
        << project;
  }
}

}  // namespace
}  // namespace brem_test
