#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/object.hpp"

namespace engine {

// A sound as the headless engine sees it: its format and how long it plays.
// No samples are kept; nothing is played anywhere.
class AudioClip : public Object {
 public:
  AudioClip(std::string name, int frequency, int channels, std::int64_t samples)
      : Object(std::move(name)), frequency_(frequency), channels_(channels), samples_(samples) {}
  std::string_view TypeName() const noexcept override { return "AudioClip"; }

  // Samples per second and channel.
  int Frequency() const noexcept { return frequency_; }
  int Channels() const noexcept { return channels_; }
  // Samples per channel.
  std::int64_t Samples() const noexcept { return samples_; }
  // Seconds.
  float Length() const noexcept {
    return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f;
  }

 private:
  int frequency_;
  int channels_;
  std::int64_t samples_;
};

}  // namespace engine
