/*
 * Stores named sound groups and finds them by walking the list in order. The component owns the
 * groups, and callers get plain pointers that last until shutdown clears the list or the component
 * is destroyed.
 */
#include "platform/framework/sound_component.hpp"

#include <algorithm>
#include <cmath>

namespace framework {

void SoundGroup::SetVolume(float volume) {
  // std::clamp would pass a NaN through unchanged, so it has to be refused first.
  if (!std::isfinite(volume)) {
    throw std::runtime_error("volume of sound group '" + name_ + "' must be a finite number");
  }
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

bool SoundComponent::AddSoundGroup(std::string name) {
  if (name.empty() || HasSoundGroup(name)) {
    return false;
  }
  groups_.push_back(std::make_unique<SoundGroup>(std::move(name)));
  return true;
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view name) const {
  for (const auto& group : groups_) {
    if (group->Name() == name) {
      return group.get();
    }
  }
  return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
  std::vector<SoundGroup*> groups;
  for (const auto& group : groups_) {
    groups.push_back(group.get());
  }
  return groups;
}

}  // namespace framework
