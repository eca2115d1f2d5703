// The first procedures of the boot chain on a booted host: what the launch
// restores, and when the splash decides.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/base_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/language.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "shell/game.hpp"
#include "shell/game_data_component.hpp"
#include "shell/procedure_launch.hpp"
#include "shell/procedure_preload.hpp"
#include "shell/procedure_splash.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using framework::Language;
using framework::LogLevel;
using test_support::BootFixture;

// The tests write the stored choice under this key before the launch runs and read it back
// afterwards, so it has to be the very key the launch uses.
constexpr const char* kLanguageKey = "Brem.Setting.Language";

// Throws instead of handing back null, so a component absent from the boot ends the test with a
// message rather than a crash at the first use.
template <class T>
T& Component() {
  T* component = framework::GameEntry::GetComponent<T>();
  if (component == nullptr) {
    throw std::logic_error("the boot lacks a component");
  }
  return *component;
}

// One row: the inputs set before the first frame, then what must hold after it. `language` also
// names the language in the log line that is looked for, even in the row where that line must be
// absent.
struct LanguageCase {
  const char* name;
  bool editor_mode;
  Language editor_language;  // Unspecified: none chosen
  Language device;
  std::optional<std::string> stored;
  Language language;                    // after the launch
  // Empty in both editor mode rows, because no variant is set there.
  std::string variant;                  // after the launch
  // No value means the key must still be absent, not merely empty.
  std::optional<std::string> stored_after;
  bool logged;  // the "complete" line
};

// A stored choice wins over the device if it is supported. Stored Japanese becomes English and is
// rewritten as "English", while "Klingon" is no language at all, so the device's zh-tw is used and
// the text stays as it was. With nothing stored, a supported device language is used without being
// saved, but the English that replaces an unsupported French is saved.
TEST(ProcedureLaunchTest, LanguageAndVariantFollowTheStoredChoiceTheDeviceAndTheEditor) {
  const std::vector<LanguageCase> cases = {
      {"stored Korean over an English device", false, Language::Unspecified, Language::English, "Korean",
       Language::Korean, "ko-kr", "Korean", true},
      {"stored unsupported language", false, Language::Unspecified, Language::Korean, "Japanese",
       Language::English, "en-us", "English", true},
      {"nothing stored, unsupported device", false, Language::Unspecified, Language::French, std::nullopt,
       Language::English, "en-us", "English", true},
      {"stored text that is no language", false, Language::Unspecified, Language::ChineseTraditional, "Klingon",
       Language::ChineseTraditional, "zh-tw", "Klingon", true},
      {"nothing stored, supported device", false, Language::Unspecified, Language::ChineseSimplified,
       std::nullopt, Language::ChineseSimplified, "zh-cn", std::nullopt, true},
      {"editor language chosen", true, Language::Korean, Language::French, "Japanese", Language::French, "",
       "Japanese", false},
      {"editor mode without an editor language", true, Language::Unspecified, Language::French, std::nullopt,
       Language::English, "", "English", true},
  };
  for (const LanguageCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new boot for each row keeps the settings and log lines of one case out of the next. The
    // inputs below must go in before Step, since the launch reads them during that first frame.
    BootFixture boot(BootFixture::Setup{"", row.editor_mode});
    Component<framework::LocalizationComponent>().Manager().SetSystemLanguage(row.device);
    Component<framework::BaseComponent>().SetEditorLanguage(row.editor_language);
    auto& settings = Component<framework::SettingComponent>();
    if (row.stored) {
      settings.SetString(kLanguageKey, *row.stored);
    }
    // Taken after the inputs are set and before the launch runs, as the reference for the row with
    // an editor language.
    const Language before = Component<framework::LocalizationComponent>().GetLanguage();
    boot.Step();  // the entrance is entered at the end of the first frame
    const Language after = Component<framework::LocalizationComponent>().GetLanguage();
    // With an editor language chosen the launch must leave the current language alone, so that row
    // compares with `before`. Its `language`, French, only builds the line that must not be
    // logged.
    EXPECT_EQ(after, row.editor_language != Language::Unspecified ? before : row.language);
    EXPECT_EQ(Component<framework::ResourceComponent>().CurrentVariant(), row.variant);
    // Asking HasSetting first keeps an absent key apart from whatever text a lookup of it would
    // return.
    EXPECT_EQ(settings.HasSetting(kLanguageKey) ? std::optional(settings.GetString(kLanguageKey)) : std::nullopt,
              row.stored_after);
    const std::string line = "Init language settings complete, current language is '" +
                             std::string(framework::LanguageName(row.language)) + "'.";
    EXPECT_EQ(boot.Log().Contains(LogLevel::Info, line), row.logged) << line;
    EXPECT_EQ(boot.Log().Contains(LogLevel::Info, "Init current variant complete."), !row.editor_mode);
    // Sound settings are applied either way.
    EXPECT_TRUE(boot.Log().Contains(LogLevel::Info, "Init sound settings complete."));
  }
  // Asked directly, the mapping gives zh-cn for Japanese, although a launch with Japanese stored
  // ends in English and en-us: the two fall back differently.
  EXPECT_EQ(Brem::ProcedureLaunch::GetVariantByLanguage(Language::Japanese), "zh-cn");
}

// The inner block ends the first boot before the second one is built, so two hosts never exist at
// once.
TEST(ProcedureLaunchTest, AFirstLaunchStoresTheSoundDefaultsAndALaterOneAppliesTheStoredChoices) {
  {
    BootFixture boot("");
    boot.Step();
    auto& settings = Component<framework::SettingComponent>();
    const struct {
      const char* group;
      float volume;
    } defaults[] = {{"Music", 0.3f}, {"Sound", 1.0f}, {"UISound", 1.0f}};
    for (const auto& [group, volume] : defaults) {
      SCOPED_TRACE(group);
      // A std::string is needed here, because two character pointers cannot be joined with +.
      const std::string name = group;
      ASSERT_TRUE(settings.HasSetting("Brem.Setting." + name + "Muted"));
      EXPECT_FALSE(settings.GetBool("Brem.Setting." + name + "Muted", true));
      ASSERT_TRUE(settings.HasSetting("Brem.Setting." + name + "Volume"));
      EXPECT_FLOAT_EQ(settings.GetFloat("Brem.Setting." + name + "Volume"), volume);
      const framework::SoundGroup* sound = Component<framework::SoundComponent>().GetSoundGroup(name);
      // A failed ASSERT leaves the whole test, so the dereferences below and the second boot are
      // then skipped.
      ASSERT_NE(sound, nullptr);
      EXPECT_FALSE(sound->Mute());
      EXPECT_FLOAT_EQ(sound->Volume(), volume);
    }
  }
  BootFixture boot("");
  auto& settings = Component<framework::SettingComponent>();
  // Only these two choices are preset. Music's volume is left out on purpose: the default 0.3 must
  // still apply beside a stored mute.
  settings.SetBool("Brem.Setting.MusicMuted", true);
  settings.SetFloat("Brem.Setting.UISoundVolume", 0.25f);
  boot.Step();
  EXPECT_TRUE(Component<framework::SoundComponent>().GetSoundGroup("Music")->Mute());
  EXPECT_FLOAT_EQ(Component<framework::SoundComponent>().GetSoundGroup("UISound")->Volume(), 0.25f);
  EXPECT_FLOAT_EQ(Component<framework::SoundComponent>().GetSoundGroup("Music")->Volume(), 0.3f);
}

// Both ways of having no usable build info, a file that is absent and one cut off in the middle of
// its JSON, must give the same startup error.
TEST(ProcedureLaunchTest, ABuildInfoTheProjectNamesButDoesNotShipStopsTheStart) {
  for (const char* text : {"", "{\"GameVersion\": "}) {
    SCOPED_TRACE(text);
    BootFixture boot(BootFixture::Setup{"", true, Brem::EntranceProcedure::Chain,
                                        R"({"gameData": {"buildInfo": "build.json"}})"});
    // The empty text stands for no file at all, so nothing is written for it.
    if (*text != '\0') {
      boot.Write("build.json", text);
    }
    boot.Step();
    ASSERT_TRUE(boot.Lua().StartupError().has_value());
    EXPECT_EQ(*boot.Lua().StartupError(), "the build info build.json is missing or does not parse");
  }
}

TEST(ProcedureLaunchTest, WaitsAsLongAsTheSdkHoldsTheLaunch) {
  BootFixture boot(BootFixture::Setup{"", true, Brem::EntranceProcedure::Chain, R"({"sdk": {"canContinue": "no"}})"});
  // Thirty frames are far more than the single one the launch needs in the other tests, so still
  // being in it shows that it is held.
  boot.Step(30);
  EXPECT_NE(dynamic_cast<const Brem::ProcedureLaunch*>(Component<framework::ProcedureComponent>().CurrentProcedure()),
            nullptr);
  // The loading screen is up meanwhile.
  ASSERT_NE(Brem::Game::GameData->mLoadingFormUI().Get(), nullptr);
  EXPECT_EQ(Brem::Game::GameData->mLoadingFormUI()->mDescriptionText->GetText(), "Checking the version...");
}

TEST(ProcedureSplashTest, DecidesOnItsFirstUpdateNotOnEnter) {
  BootFixture boot("");
  const auto& procedures = Component<framework::ProcedureComponent>();
  int frames = 0;
  // Stops on the very frame that makes the splash current, when it has been entered but not yet
  // updated. The limit of 10 frames turns a chain that never gets there into a failure below
  // instead of an endless loop.
  while (dynamic_cast<const Brem::ProcedureSplash*>(procedures.CurrentProcedure()) == nullptr && frames < 10) {
    boot.Step();
    ++frames;
  }
  ASSERT_NE(dynamic_cast<const Brem::ProcedureSplash*>(procedures.CurrentProcedure()), nullptr);
  // A decision made on entering would already have logged this line.
  EXPECT_FALSE(boot.Log().Contains(LogLevel::Info, "Editor resource mode detected."));
  // Exactly one frame: the splash's first update has to both log the mode and move on to the
  // preload.
  boot.Step();
  EXPECT_NE(dynamic_cast<const Brem::ProcedurePreload*>(procedures.CurrentProcedure()), nullptr);
  EXPECT_TRUE(boot.Log().Contains(LogLevel::Info, "Editor resource mode detected."));
}

}  // namespace
}  // namespace brem_test
