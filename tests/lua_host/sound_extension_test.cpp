/*
 * Plays music, effects and interface sounds from Lua and checks on the C++ side which sounds live,
 * how loud they are heard and what reaches the settings file. Time is fed in through Step, so each
 * fade level can be worked out from the number of steps. A play call returns a serial number at
 * once, but the sound can be found only after a step has loaded its clip. The serial of the
 * current music is static and would pass from one test to the next, so the fixture resets it.
 */
#include "lua_host/sound_extension.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using framework::LogLevel;
using test_support::BootFixture;

// Clip descriptions of 1000 samples a second.
std::string Clip(int samples) {
  return R"({"format": "brem-clip", "version": 1, "frequency": 1000, "channels": 1, "samples": )" +
         std::to_string(samples) + "}";
}

class SoundExtensionTest : public testing::Test {
 protected:
  SoundExtensionTest() : host_(BootFixture::ScriptsOnly()) {
    // Without this, the first PlayMusic of a test could take a serial left by an earlier host for
    // the piece it has to fade out.
    Brem::SoundExtension::s_MusicSerialId.reset();
    for (const char* name : {"a.clip", "b.clip", "click.clip"}) {
      // 4000 samples at 1000 a second last 4 s, so an effect that does not loop is still playing
      // when its test looks at it after 0.1 s.
      host_.Write(std::string("Assets/BundleResources/Sounds/") + name, Clip(4000));
    }
    sound_ = framework::GameEntry::GetComponent<framework::SoundComponent>();
    host_.Step();
  }

  const framework::SoundAgent* Find(int serial) const { return sound_->FindSound(serial); }
  float Heard(int serial) const {
    const auto* agent = Find(serial);
    // A sound that is gone gives -1, which cannot be mistaken for one that plays at volume 0.
    return agent == nullptr ? -1.0f : sound_->FindSoundGroupOf(serial)->HeardVolume(*agent);
  }
  // Warnings logged since the last call, in order.
  std::vector<std::string> Warnings() {
    std::vector<std::string> lines;
    for (const auto& record : host_.Log().Records()) {
      if (record.level == LogLevel::Warning) {
        lines.push_back(record.message);
      }
    }
    // This empties the whole log and not just the warnings, so records of other levels must be
    // checked before this is called.
    host_.Log().Clear();
    return lines;
  }
  std::string SettingsFile() const {
    // The file is read afresh on each call; if it does not exist, the text stays empty and a
    // search in it finds nothing.
    std::ifstream in(host_.Persistent() / framework::SettingComponent::kFileName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  BootFixture host_;
  framework::SoundComponent* sound_ = nullptr;
};

TEST_F(SoundExtensionTest, MusicCrossFadesAndOnlyTheNewestPieceIsTracked) {
  const int a = host_.Eval<int>("return Brem.SoundExtension.PlayMusic('a.clip', 'first')");
  // The first step only loads the clip. The fade-in of 1 s is then covered by the ten steps of 0.1
  // s further down.
  host_.Step(1, 0.1f);
  ASSERT_NE(Find(a), nullptr);
  EXPECT_EQ(Find(a)->SoundAssetName(), "Assets/BundleResources/Sounds/a.clip");
  EXPECT_TRUE(Find(a)->Params().loop);
  EXPECT_EQ(Find(a)->Params().priority, 64);
  EXPECT_EQ(Find(a)->Params().spatial_blend, 0.0f);
  host_.Step(10, 0.1f);
  EXPECT_NEAR(Heard(a), 1.0f, 1e-4f) << "faded in over 1 s";

  const int b = host_.Eval<int>("return Brem.SoundExtension.PlayMusic('b.clip', nil)");
  EXPECT_EQ(host_.Eval<int>("return Brem.SoundExtension.s_MusicSerialId"), b);
  host_.Step(1, 0.1f);  // b loads; a has faded for 0.1 s
  host_.Step(4, 0.1f);
  // The old piece has faded for 1 + 4 steps, so 1 - 0.5 = 0.5 is left. The new one began its fade
  // only after loading and has risen for 4 steps, to 0.4, so the two levels do not add up to 1.
  EXPECT_NEAR(Heard(a), 0.5f, 1e-4f);
  EXPECT_NEAR(Heard(b), 0.4f, 1e-4f);
  EXPECT_TRUE(Find(a)->IsStopping());
  // Five more steps bring the old piece to ten, the full 1 s, and the new one to nine, which gives
  // 0.9.
  host_.Step(5, 0.1f);
  EXPECT_EQ(Find(a), nullptr) << "gone after its 1 s fade-out";
  EXPECT_NEAR(Heard(b), 0.9f, 1e-4f);

  host_.Eval<bool>("Brem.SoundExtension.StopMusic() return true");
  EXPECT_TRUE(host_.Eval<bool>("return Brem.SoundExtension.s_MusicSerialId == nil"));
  EXPECT_TRUE(Find(b)->IsStopping());
  host_.Step(5, 0.1f);
  // Taken in the middle of the fade-out. No serial is tracked any more, so the next call must
  // neither restart the fade nor cut it short, and without a step between them both readings must
  // be equal.
  const float half = Heard(b);
  host_.Eval<bool>("Brem.SoundExtension.StopMusic() return true");
  EXPECT_EQ(Heard(b), half) << "a second StopMusic does nothing";
  EXPECT_EQ(host_.Eval<double>("return Brem.SoundExtension.FadeVolumeDuration"), 1.0);
}

TEST_F(SoundExtensionTest, EffectsPlayAsAskedAndInterfaceSoundsAtTheGroupVolume) {
  // Must exist before the script below runs, since that finds it by name.
  engine::GameObject& speaker = host_.World().CreateGameObject("Speaker");
  speaker.GetTransform().SetPosition({3, 4, 5});
  host_.Eval<bool>(R"(
    speaker = Engine.GameObject.Find("Speaker").transform
    sfx = Brem.SoundExtension.PlaySfx("click.clip", 7, true, 0.3, speaker, nil)
    free = Brem.SoundExtension.PlaySfx("click.clip", 2, false, 1, nil, nil)
    ui = Brem.SoundExtension.PlayUISfx("click.clip", 5, 0.2, nil)
    return true)");
  host_.Step(1, 0.1f);
  const int sfx = host_.Eval<int>("return sfx");
  const int free = host_.Eval<int>("return free");
  const int ui = host_.Eval<int>("return ui");
  // Stops the test before the pointers are used, should one of the three sounds not have loaded.
  ASSERT_TRUE(Find(sfx) && Find(free) && Find(ui));
  EXPECT_EQ(sound_->FindSoundGroupOf(sfx)->Name(), "Sound");
  EXPECT_TRUE(Find(sfx)->Params().loop);
  EXPECT_EQ(Find(sfx)->Params().priority, 7);
  EXPECT_NEAR(Heard(sfx), 0.3f, 1e-6f);
  // The transform passed in binds the sound to the speaker and puts it at the speaker's position;
  // the second effect passes nil and stays unbound.
  EXPECT_TRUE(Find(sfx)->IsBound());
  EXPECT_EQ(Find(sfx)->Position(), engine::Vector3(3, 4, 5));
  EXPECT_FALSE(Find(free)->IsBound());
  EXPECT_EQ(sound_->FindSoundGroupOf(ui)->Name(), "UISound");
  EXPECT_FALSE(Find(ui)->Params().loop);
  EXPECT_EQ(Find(ui)->Params().priority, 5);
  EXPECT_EQ(Heard(ui), 1.0f) << "the 0.2 asked for is not applied";

  // Effects stop without a fade, so the sound is gone with no step in between, and a second stop
  // with the same serial reports false.
  EXPECT_TRUE(host_.Eval<bool>("return Brem.SoundExtension.StopSfx(sfx)"));
  EXPECT_EQ(Find(sfx), nullptr) << "at once";
  EXPECT_FALSE(host_.Eval<bool>("return Brem.SoundExtension.StopSfx(sfx)"));
}

// The file is read right after each call, with no step or shutdown between them, so the call
// itself must have saved it. Unmuting is written to the file just as muting is.
TEST_F(SoundExtensionTest, MuteAndVolumeChangeTheGroupAndAreStoredAtOnce) {
  struct Case {
    const char* call;
    const char* key;
    const char* check;  // Lua expression that must be true afterwards
  };
  const std::vector<Case> cases = {
      {"Brem.SoundExtension.Mute('Music', true)", "Brem.Setting.MusicMuted",
       "Brem.SoundExtension.IsMuted('Music') and Framework.GameEntry.GetComponent(Framework.SettingComponent)"
       ":GetBool(Brem.Constant.Setting.MusicMuted) == true"},
      {"Brem.SoundExtension.SetVolume('UISound', 0.25)", "Brem.Setting.UISoundVolume",
       "Brem.SoundExtension.GetVolume('UISound') == 0.25 and "
       "Framework.GameEntry.GetComponent(Framework.SettingComponent):GetFloat(Brem.Constant.Setting."
       "UISoundVolume) "
       "== 0.25"},
      {"Brem.SoundExtension.Mute('Sound', false)", "Brem.Setting.SoundMuted",
       "not Brem.SoundExtension.IsMuted('Sound')"},
  };
  // Drops what was logged while booting, so the check for no warnings at the end covers only the
  // calls made here.
  Warnings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The calls are run for their effect; the return added to them gives Eval a value to read.
    host_.Eval<bool>(std::string(c.call) + " return true");
    EXPECT_TRUE(host_.Eval<bool>(std::string("return ") + c.check));
    EXPECT_NE(SettingsFile().find(c.key), std::string::npos) << "saved to disk";
  }
  EXPECT_TRUE(sound_->GetSoundGroup("Music")->Mute());
  EXPECT_EQ(sound_->GetSoundGroup("UISound")->Volume(), 0.25f);
  EXPECT_TRUE(Warnings().empty());
}

// nil and the empty name share one warning, while an unknown name is quoted in its own. The
// setters return nothing, but the getters still have to answer: volume 0 and muted, which a caller
// can treat as silence.
TEST_F(SoundExtensionTest, InvalidGroupNamesWarnStoreNothingAndReadAsMutedAndSilent) {
  struct Case {
    const char* call;
    const char* warning;
    const char* result;  // the call's value as text, "none" for no value
  };
  const std::vector<Case> cases = {
      {"Brem.SoundExtension.SetVolume('', 0.5)", "Sound group is invalid.", "none"},
      {"Brem.SoundExtension.Mute(nil, true)", "Sound group is invalid.", "none"},
      {"Brem.SoundExtension.Mute('Voice', true)", "Sound group 'Voice' is invalid.", "none"},
      {"Brem.SoundExtension.GetVolume('Voice')", "Sound group 'Voice' is invalid.", "0.0"},
      {"Brem.SoundExtension.IsMuted('')", "Sound group is invalid.", "true"},
      {"Brem.SoundExtension.IsMuted('Voice')", "Sound group 'Voice' is invalid.", "true"},
  };
  const auto* settings = framework::GameEntry::GetComponent<framework::SettingComponent>();
  // Counting before the calls also catches a value stored under a key that the search for "Voice"
  // would miss.
  const std::size_t stored = const_cast<framework::SettingComponent*>(settings)->Count();
  Warnings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // table.pack keeps the number of results in n, which tells a call that returns nothing from
    // one that returns nil.
    EXPECT_EQ(host_.Eval<std::string>(std::string("local r = table.pack(") + c.call +
                                      ") return r.n == 0 and 'none' or tostring(r[1])"),
              c.result);
    // The log is emptied by each check, so every call must give exactly one warning of its own.
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
  }
  EXPECT_EQ(const_cast<framework::SettingComponent*>(settings)->Count(), stored);
  EXPECT_EQ(SettingsFile().find("Voice"), std::string::npos);
}

// The two group patterns keep their {0} as plain text. With Music in its place, the first one
// reads Brem.Setting.MusicMuted, the same as the constant after it.
TEST_F(SoundExtensionTest, SettingKeysAreConstantsOfTheNestedClass) {
  EXPECT_EQ(
      host_.Eval<std::string>(R"(
    local s = Brem.Constant.Setting
    return table.concat({s.SoundGroupMuted, s.MusicMuted, s.SoundMuted, s.UISoundMuted,
                         s.SoundGroupVolume, s.MusicVolume, s.SoundVolume, s.UISoundVolume}, " "))"),
      "Brem.Setting.{0}Muted Brem.Setting.MusicMuted Brem.Setting.SoundMuted Brem.Setting.UISoundMuted "
      "Brem.Setting.{0}Volume Brem.Setting.MusicVolume Brem.Setting.SoundVolume Brem.Setting.UISoundVolume");
}

}  // namespace
}  // namespace brem_test
