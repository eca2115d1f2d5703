#pragma once

#include <any>
#include <optional>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"

namespace Brem {

// Music, sound effects and interface sounds in the sound manager's groups
// "Music", "Sound" and "UISound", and the player's mute and volume choices per
// group, kept in the setting store. Main thread only.
class SoundExtension {
 public:
  // Seconds of the fade-out of stopped music.
  static constexpr float FadeVolumeDuration = 1.0f;
  // The music now playing; none when none is.
  static std::optional<int> s_MusicSerialId;

  // Stops the tracked piece (it fades out) and plays MUSIC in "Music":
  // priority 64, looping, fading in over 1 s.
  static int PlayMusic(const std::string& music, std::any userData);
  static void StopMusic();
  // BINDINGENTITY: a live component the sound follows, or none.
  static int PlaySfx(const std::string& sfx, int priority, bool loop, float volume,
                     engine::Handle<engine::Component> bindingEntity, std::any userData);
  // VOLUME is accepted and not applied: interface sounds follow their group's
  // volume only.
  static int PlayUISfx(const std::string& uiSfx, int priority, float volume, std::any userData);
  // Stops at once.
  static bool StopSfx(int serialid);

  // Set the group's flag or volume and store it (saved at once); an empty or
  // unknown group name warns and changes nothing.
  static void Mute(const std::string& soundGroupName, bool mute);
  static void SetVolume(const std::string& soundGroupName, float volume);
  // The group's current flag or volume; muted and 0 (with the warning) for an
  // empty or unknown group.
  static bool IsMuted(const std::string& soundGroupName);
  static float GetVolume(const std::string& soundGroupName);
};

// Texts the program shares with the scripts.
class Constant {
 public:
  // Setting store keys.
  class Setting {
   public:
    static constexpr const char* SoundGroupMuted = "Brem.Setting.{0}Muted";
    static constexpr const char* MusicMuted = "Brem.Setting.MusicMuted";
    static constexpr const char* SoundMuted = "Brem.Setting.SoundMuted";
    static constexpr const char* UISoundMuted = "Brem.Setting.UISoundMuted";
    static constexpr const char* SoundGroupVolume = "Brem.Setting.{0}Volume";
    static constexpr const char* MusicVolume = "Brem.Setting.MusicVolume";
    static constexpr const char* SoundVolume = "Brem.Setting.SoundVolume";
    static constexpr const char* UISoundVolume = "Brem.Setting.UISoundVolume";
  };
};

}  // namespace Brem
