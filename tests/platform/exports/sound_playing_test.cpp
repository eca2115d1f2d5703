// The sound manager from Lua: groups, play parameters, serial ids, stops and
// the play events.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/loose_asset_source.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "tests/platform/exports/exports_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace exports_test {
namespace {

// A script plays one clip three times, twice in a group of two agents and once in a group that
// doesn't exist, and collects the outcomes from the success and failure events. The clip is
// written to a temporary project folder, which must become the asset source before anything is
// played. The event handlers are subscribed before the first play call, and two world steps let
// the outcomes arrive before they are compared.
TEST(SoundPlayingExportsTest, ScriptsPlayInGroupsAndHearOfEachOutcome) {
  ExportsHost host;
  test_support::TempFolder project;
  // At 1000 samples a second, 3000 samples last 3 seconds. The two steps cover 0.2 seconds, so
  // even the sound that isn't looped is still playing when the group is counted.
  project.Write(
      "Sounds/theme.clip",
      R"({"format": "brem-clip", "version": 1, "frequency": 1000, "channels": 1, "samples": 3000})");
  framework::GameEntry::GetComponent<framework::ResourceComponent>()->SetAssetSource(
      std::make_shared<framework::LooseAssetSource>(project.Path()));
  host.Run(R"(
    sound = Framework.GameEntry.GetComponent(Framework.SoundComponent)
    local events = Framework.GameEntry.GetComponent(Framework.EventComponent)
    seen = {}
    events:Subscribe(Framework.PlaySoundSuccessEventArgs.EventId, function(_, e)
      seen[#seen + 1] = "played " .. e.SerialId .. " " .. e.SoundGroupName .. " " .. tostring(e.UserData)
    end)
    events:Subscribe(Framework.PlaySoundFailureEventArgs.EventId, function(_, e)
      seen[#seen + 1] = "failed " .. e.SerialId .. " " .. tostring(e.ErrorCode == Framework.PlaySoundErrorCode.SoundGroupNotExist)
                        .. " " .. e.PlaySoundParams.Priority .. " " .. tostring(e.UserData)
    end)
    sound:AddSoundGroup("Voice", 2)
    local params = Framework.PlaySoundParams()
    params.Loop = true
    params.Priority = 9
    params.FadeInSeconds = 0.5
    looped = sound:PlaySound("Sounds/theme.clip", "Voice", params, nil, "mine")
    plain = sound:PlaySound("Sounds/theme.clip", "Voice")
    lost = sound:PlaySound("Sounds/theme.clip", "Nowhere", params, nil, 4)
    return true
  )");
  host.World().Step(0.1f);
  host.World().Step(0.1f);
  const int looped = host.Run("return looped").As<int>(0);
  // Serial ids are handed out one after another, so the other ids can be worked out from the first
  // and no fixed number is needed.
  EXPECT_EQ(host.Run("return plain").As<int>(0), looped + 1);
  // The failure was requested last but is reported first. It still uses up a serial id, and its
  // event carries the caller's priority of 9 and user data of 4. A call without user data reads as
  // nil.
  EXPECT_EQ(host.Run("return table.concat(seen, ' | ')").As<std::string>(0),
            "failed " + std::to_string(looped + 2) + " true 9 4 | played " + std::to_string(looped) +
                " Voice mine | played " + std::to_string(looped + 1) + " Voice nil");
  scripting::LuaResults state = host.Run(R"(
    local voice = sound:GetSoundGroup("Voice")
    return voice.SoundAgentCount, voice.PlayingSoundCount, sound:StopSound(looped, 1), sound:StopSound(lost)
  )");
  EXPECT_EQ(state.As<int>(0), 2);
  EXPECT_EQ(state.As<int>(1), 2);
  EXPECT_TRUE(state[2].ToBoolean());
  // The lost sound has an id but did not start, so there is nothing to stop and the result is
  // false.
  EXPECT_FALSE(state[3].ToBoolean());
  // The group a script gets is the manager's own.
  host.Run("local voice = sound:GetSoundGroup('Voice') voice.Mute = true voice.Volume = 0.5 return true");
  // The group is fetched again from C++ to show that the script's writes reached the component's
  // own object.
  const framework::SoundGroup* voice =
      framework::GameEntry::GetComponent<framework::SoundComponent>()->GetSoundGroup("Voice");
  EXPECT_TRUE(voice->Mute());
  EXPECT_EQ(voice->Volume(), 0.5f);
}

}  // namespace
}  // namespace exports_test
