#pragma once

#include <vector>

#include "platform/framework/sound_component.hpp"

namespace framework {

class ProjectFile;

// The project file's "sound.groups": an array of {"name", "agentCount",
// "avoidBeingReplacedBySamePriority", "mute", "volume"}. Without it, the groups
// "Music" (2 agents, so an outgoing piece keeps its agent while it fades
// out), "Sound" (8) and "UISound" (4). Throws std::runtime_error naming the
// member that is wrong.
std::vector<SoundGroupSettings> ReadSoundSettings(const ProjectFile& project);

}  // namespace framework
