#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/engine/audio_clip.hpp"

namespace framework {

// One sound of the sound manager's timed model, as it is to be heard now.
struct HeardSound {
  int serial_id = 0;  // unique in the process: a new id is a new sound
  // The name the clip was loaded by; valid during the call that hears it.
  std::string_view asset_name;
  std::shared_ptr<const engine::AudioClip> clip;
  float time = 0.0f;  // seconds into the clip
  bool loop = false;
  // 0..1: the group's volume and mute, the volume in the group and the fade.
  float volume = 0.0f;
};

// Where the sound manager's sounds become audible; without one they stay a
// silent timed model. The manager calls it on the main thread.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Once a frame, after the model has advanced: every sound playing now. A
  // sound heard before and absent now has ended or been stopped.
  virtual void Hear(std::span<const HeardSound> sounds) = 0;
};

}  // namespace framework
