#pragma once

#include <memory>
#include <span>

#include "platform/framework/sound_output.hpp"
#include "platform/window/asset_reader.hpp"

namespace window {

// The sound manager's sounds played through SDL2_mixer on the default audio
// device (WAV and OGG clips), opening SDL's audio subsystem only. Each sound
// has a mixer channel of its own; the manager's timed model stays in charge:
// each frame sets every channel's volume from it (group mute and volume, fades)
// and halts the channels of sounds it no longer plays. A clip's bytes are read
// again by its asset name and decoded once per clip object.
//
// Main thread only, as the sound manager is; SDL mixes on its audio thread.
class AudioOutput final : public framework::SoundOutput {
 public:
  // The device plays 48 kHz 16-bit stereo. Throws std::runtime_error with
  // SDL's message when the audio device cannot be opened.
  explicit AudioOutput(AssetReader read = ResourceManagerReader());
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Hear(std::span<const framework::HeardSound> sounds) override;

  static constexpr int kFrequency = 48000;
  static constexpr int kChannels = 2;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace window
