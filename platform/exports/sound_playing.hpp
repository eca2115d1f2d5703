#pragma once

#include "platform/framework/sound_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

// The playing members of Framework.SoundComponent, added where the class is
// registered.
void AddSoundPlayingMembers(scripting::Class<framework::SoundComponent>& sound);

}  // namespace exports
