// Framework.PlaySoundParams, Framework.PlaySoundErrorCode, the play events,
// Framework.SoundGroup and the playing members of Framework.SoundComponent.

#include "platform/exports/sound_playing.hpp"

#include <any>
#include <string>

#include "platform/exports/groups.hpp"

namespace exports {

using framework::PlaySoundErrorCode;
using framework::PlaySoundFailureEventArgs;
using framework::PlaySoundParams;
using framework::PlaySoundSuccessEventArgs;
using framework::SoundComponent;
using framework::SoundGroup;

// Describes to scripts what playing a sound takes and what comes back. A script fills a
// PlaySoundParams and hands it to the longer PlaySound overload; the success and failure event
// classes carry the outcome, and SoundGroup shows the state of a group. The types are registered
// by this function, while AddSoundPlayingMembers extends a SoundComponent builder that its caller
// has already started.
void RegisterSoundPlaying() {
  // Registered as a value type, unlike the event classes and SoundGroup below, and with a default
  // constructor so that a script can create one itself before setting fields.
  scripting::Class<PlaySoundParams>("Framework.PlaySoundParams", scripting::kValueType)
      .Constructor<>()
      .Field("Time", &PlaySoundParams::time)
      .Field("MuteInSoundGroup", &PlaySoundParams::mute_in_sound_group)
      .Field("Loop", &PlaySoundParams::loop)
      .Field("Priority", &PlaySoundParams::priority)
      .Field("VolumeInSoundGroup", &PlaySoundParams::volume_in_sound_group)
      .Field("FadeInSeconds", &PlaySoundParams::fade_in_seconds)
      .Field("FadeOutSeconds", &PlaySoundParams::fade_out_seconds)
      .Field("SpatialBlend", &PlaySoundParams::spatial_blend);
  // The names are spelled out by hand, so a code added to the native enumeration has no script
  // name until a line is added here.
  scripting::Enum<PlaySoundErrorCode>("Framework.PlaySoundErrorCode")
      .Value("SoundGroupNotExist", PlaySoundErrorCode::SoundGroupNotExist)
      .Value("SoundGroupHasNoAgent", PlaySoundErrorCode::SoundGroupHasNoAgent)
      .Value("LoadAssetFailure", PlaySoundErrorCode::LoadAssetFailure)
      .Value("IgnoredDueToLowPriority", PlaySoundErrorCode::IgnoredDueToLowPriority);
  // EventId is evaluated once, during registration, and stored as a constant of the class, so it
  // can be read without an event object; Id is asked of an instance. The lambdas return by value,
  // so what they hand over is a copy and not a reference into the event.
  scripting::Class<PlaySoundSuccessEventArgs>("Framework.PlaySoundSuccessEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", PlaySoundSuccessEventArgs::EventId())
      .Property("Id", &PlaySoundSuccessEventArgs::Id)
      .Property("SerialId", [](const PlaySoundSuccessEventArgs& e) { return e.SerialId; })
      .Property("SoundAssetName", [](const PlaySoundSuccessEventArgs& e) { return e.SoundAssetName; })
      .Property("SoundGroupName", [](const PlaySoundSuccessEventArgs& e) { return e.SoundGroupName; })
      .Property("Duration", [](const PlaySoundSuccessEventArgs& e) { return e.Duration; })
      .Property("UserData", [](const PlaySoundSuccessEventArgs& e) { return e.UserData; });
  // Differs from the success event in its payload: there is no Duration, and in its place come the
  // parameters of the request, the error code and the message.
  scripting::Class<PlaySoundFailureEventArgs>("Framework.PlaySoundFailureEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", PlaySoundFailureEventArgs::EventId())
      .Property("Id", &PlaySoundFailureEventArgs::Id)
      .Property("SerialId", [](const PlaySoundFailureEventArgs& e) { return e.SerialId; })
      .Property("SoundAssetName", [](const PlaySoundFailureEventArgs& e) { return e.SoundAssetName; })
      .Property("SoundGroupName", [](const PlaySoundFailureEventArgs& e) { return e.SoundGroupName; })
      .Property("PlaySoundParams", [](const PlaySoundFailureEventArgs& e) { return e.Params; })
      .Property("ErrorCode", [](const PlaySoundFailureEventArgs& e) { return e.ErrorCode; })
      .Property("ErrorMessage", [](const PlaySoundFailureEventArgs& e) { return e.ErrorMessage; })
      .Property("UserData", [](const PlaySoundFailureEventArgs& e) { return e.UserData; });
  // Scripts can assign Mute and Volume; the other properties have no setter here. SoundAgentCount
  // is narrowed from the container's size type to int.
  scripting::Class<SoundGroup>("Framework.SoundGroup")
      .Property("Name", &SoundGroup::Name)
      .Property("Mute", &SoundGroup::Mute, &SoundGroup::SetMute)
      .Property("Volume", &SoundGroup::Volume, &SoundGroup::SetVolume)
      .Property("AvoidBeingReplacedBySamePriority", &SoundGroup::AvoidBeingReplacedBySamePriority)
      .Property("SoundAgentCount",
                [](const SoundGroup& group) { return static_cast<int>(group.Agents().size()); })
      .Property("PlayingSoundCount", [](const SoundGroup& group) {
        // The number is worked out anew on each read by walking the agents, so its cost grows with
        // the size of the group. With four agents of which two are playing, this gives 2 while
        // SoundAgentCount gives 4.
        int playing = 0;
        for (const auto& agent : group.Agents()) {
          playing += agent.IsPlaying() ? 1 : 0;
        }
        return playing;
      });
}

void AddSoundPlayingMembers(scripting::Class<SoundComponent>& sound) {
  // Two overloads share the name PlaySound. The defaults fill the last two parameters of the
  // longer one, so it accepts three, four or five arguments, while two arguments fit the shorter
  // one. StopSound and StopAllSounds get 0.0f when their last argument is left out.
  sound
      .Method("PlaySound",
              [](SoundComponent& self, std::string soundAssetName, const std::string& soundGroupName) {
                // The asset name arrives as the lambda's own string and is moved on to avoid a
                // second copy; the group name is passed by reference.
                return self.PlaySound(std::move(soundAssetName), soundGroupName);
              })
      .Method(
          "PlaySound",
          [](SoundComponent& self, std::string soundAssetName, const std::string& soundGroupName,
             const PlaySoundParams& playSoundParams, engine::Handle<engine::Component> bindingEntity,
             std::any userData) {
            // Left out, the binding entity is a default-constructed handle and the user data an
            // empty std::any.
            return self.PlaySound(std::move(soundAssetName), soundGroupName, playSoundParams,
                                  std::move(bindingEntity), std::move(userData));
          },
          scripting::Defaults(engine::Handle<engine::Component>(), std::any()))
      .Method("StopSound", &SoundComponent::StopSound, scripting::Defaults(0.0f))
      .Method("StopAllSounds", &SoundComponent::StopAllSounds, scripting::Defaults(0.0f))
      .Method("IsLoadingSound", &SoundComponent::IsLoadingSound)
      .Method("GetSoundGroup",
              [](const SoundComponent& self, const std::string& name) { return self.GetSoundGroup(name); })
      .Property("LoadingSoundCount",
                [](const SoundComponent& self) { return static_cast<int>(self.LoadingSoundCount()); });
}

}  // namespace exports
