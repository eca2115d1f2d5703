/*
 * Starts and stops sounds through the sound component and copies each group's mute and volume
 * choice into the setting store. Only music is tracked: PlayMusic keeps the serial id that
 * StopMusic uses later, while callers of the effect methods keep the returned id themselves. Mute
 * and SetVolume change the live group first and then write and save the setting; the two getters
 * read the live group, not the store. Components are looked up again at each call, so no pointer
 * to them is held between calls.
 */
#include "lua_host/sound_extension.hpp"

#include <utility>

#include "lua_host/asset_utility.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/setting_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

std::optional<int> SoundExtension::s_MusicSerialId;

namespace {

framework::SoundComponent& Sound() {
  auto* sound = framework::GameEntry::GetComponent<framework::SoundComponent>();
  if (sound == nullptr) {
    throw std::runtime_error("there is no sound manager");
  }
  return *sound;
}

// The group, or null after the warning.
framework::SoundGroup* FindGroup(const std::string& name) {
  // An empty name returns before the sound manager is asked for, so it gives a warning even where
  // a missing manager would throw.
  if (name.empty()) {
    framework::Log::Warning("Sound group is invalid.");
    return nullptr;
  }
  framework::SoundGroup* group = Sound().GetSoundGroup(name);
  if (group == nullptr) {
    framework::Log::Warning(framework::Format("Sound group '{0}' is invalid.", name));
  }
  return group;
}

framework::SettingComponent& Settings() {
  auto* settings = framework::GameEntry::GetComponent<framework::SettingComponent>();
  if (settings == nullptr) {
    throw std::runtime_error("there is no setting store");
  }
  return *settings;
}

}  // namespace

int SoundExtension::PlayMusic(const std::string& music, std::any userData) {
  // This must run before the new id is stored, because StopMusic acts on whatever id is tracked.
  // The old piece fades out over 1 s while the new one fades in over 1 s.
  StopMusic();
  framework::PlaySoundParams params;
  params.priority = 64;
  params.loop = true;
  params.volume_in_sound_group = 1.0f;
  params.fade_in_seconds = 1.0f;
  params.spatial_blend = 0.0f;
  const int serial =
      Sound().PlaySound(AssetUtility::GetMusicAsset(music), "Music", params, nullptr, std::move(userData));
  s_MusicSerialId = serial;
  return serial;
}

void SoundExtension::StopMusic() {
  // With nothing tracked this is a no-op, so repeated calls do no harm and the first PlayMusic
  // needs no special case.
  if (!s_MusicSerialId) {
    return;
  }
  Sound().StopSound(*s_MusicSerialId, FadeVolumeDuration);
  // The id is forgotten as soon as the fade has been requested, so a second call does not stop the
  // same piece again.
  s_MusicSerialId.reset();
}

int SoundExtension::PlaySfx(const std::string& sfx, int priority, bool loop, float volume,
                            engine::Handle<engine::Component> bindingEntity, std::any userData) {
  framework::PlaySoundParams params;
  params.priority = priority;
  params.loop = loop;
  params.volume_in_sound_group = volume;
  params.spatial_blend = 0.0f;
  return Sound().PlaySound(AssetUtility::GetMusicAsset(sfx), "Sound", params, std::move(bindingEntity),
                           std::move(userData));
}

int SoundExtension::PlayUISfx(const std::string& uiSfx, int priority, float /*volume*/, std::any userData) {
  framework::PlaySoundParams params;
  params.priority = priority;
  params.loop = false;
  params.volume_in_sound_group = 1.0f;
  params.spatial_blend = 0.0f;
  return Sound().PlaySound(AssetUtility::GetMusicAsset(uiSfx), "UISound", params, nullptr,
                           std::move(userData));
}

bool SoundExtension::StopSfx(int serialid) {
  return Sound().StopSound(serialid);
}

void SoundExtension::Mute(const std::string& soundGroupName, bool mute) {
  framework::SoundGroup* group = FindGroup(soundGroupName);
  if (group == nullptr) {
    return;
  }
  group->SetMute(mute);
  // The setting store is fetched after the group has changed, so the new flag is already in force
  // if a missing store throws here.
  auto& settings = Settings();
  // For the group "Music" the key becomes "Brem.Setting.MusicMuted", the same text as
  // Constant::Setting::MusicMuted. The fixed keys and this pattern must stay in step.
  settings.SetBool(framework::Format(Constant::Setting::SoundGroupMuted, soundGroupName), mute);
  settings.Save();
}

void SoundExtension::SetVolume(const std::string& soundGroupName, float volume) {
  framework::SoundGroup* group = FindGroup(soundGroupName);
  if (group == nullptr) {
    return;
  }
  group->SetVolume(volume);
  auto& settings = Settings();
  settings.SetFloat(framework::Format(Constant::Setting::SoundGroupVolume, soundGroupName), volume);
  settings.Save();
}

bool SoundExtension::IsMuted(const std::string& soundGroupName) {
  const framework::SoundGroup* group = FindGroup(soundGroupName);
  return group == nullptr || group->Mute();
}

float SoundExtension::GetVolume(const std::string& soundGroupName) {
  const framework::SoundGroup* group = FindGroup(soundGroupName);
  return group == nullptr ? 0.0f : group->Volume();
}

}  // namespace Brem
