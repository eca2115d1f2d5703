#include "shell/host_audio.hpp"

#include <memory>
#include <stdexcept>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/window/audio_output.hpp"

namespace Brem {

void PlaySoundsAloud() {
  auto* sound = framework::GameEntry::GetComponent<framework::SoundComponent>();
  if (sound == nullptr) {
    throw std::runtime_error("there is no sound manager to play");
  }
  sound->SetOutput(std::make_shared<window::AudioOutput>());
}

}  // namespace Brem
