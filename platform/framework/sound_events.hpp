#pragma once

#include <any>
#include <string>

#include "platform/framework/game_event_args.hpp"

namespace framework {

// How one sound plays. Priority: a higher number wins an agent. Fade-out:
// used when the object a sound is bound to goes away.
struct PlaySoundParams {
  float time = 0.0f;  // seconds into the clip to start at
  bool mute_in_sound_group = false;
  bool loop = false;
  int priority = 0;
  float volume_in_sound_group = 1.0f;
  float fade_in_seconds = 0.0f;
  float fade_out_seconds = 0.0f;
  float spatial_blend = 0.0f;  // 0 flat, 1 fully positioned
};

enum class PlaySoundErrorCode {
  SoundGroupNotExist,
  SoundGroupHasNoAgent,
  LoadAssetFailure,
  IgnoredDueToLowPriority
};

// The clip loaded and an agent plays it.
class PlaySoundSuccessEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<PlaySoundSuccessEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  float Duration = 0.0f;  // seconds the clip took to load
  std::any UserData;
};

// The sound does not play.
class PlaySoundFailureEventArgs final : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<PlaySoundFailureEventArgs>(); }
  int Id() const override { return EventId(); }
  void Clear() override;

  int SerialId = 0;
  std::string SoundAssetName;
  std::string SoundGroupName;
  PlaySoundParams Params;
  PlaySoundErrorCode ErrorCode = PlaySoundErrorCode::SoundGroupNotExist;
  std::string ErrorMessage;
  std::any UserData;
};

}  // namespace framework
