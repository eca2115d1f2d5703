/*
 * Turns the project's "sound" section into the list of group settings that
 * SoundComponent::ApplySettings takes. Entries are checked in file order and the first wrong one
 * throws, so a caller gets a complete list or none. Optional keys left out keep the defaults of
 * SoundGroupSettings, and unknown keys are ignored.
 */
#include "platform/framework/sound_settings.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/framework/project_file.hpp"

namespace framework {

namespace {

// The text brings its own separator, so index 2 with ".mute must be true or false" reads
// "sound.groups[2].mute must be true or false".
[[noreturn]] void Wrong(std::size_t index, const std::string& what) {
  throw std::runtime_error("sound.groups[" + std::to_string(index) + "]" + what);
}

}  // namespace

std::vector<SoundGroupSettings> ReadSoundSettings(const ProjectFile& project) {
  const nlohmann::ordered_json& section = project.Section("sound");
  const auto groups = section.find("groups");
  if (groups == section.end()) {
    // Only a missing key gives these; an empty array yields no groups.
    return {{"Music", 2}, {"Sound", 8}, {"UISound", 4}};
  }
  if (!groups->is_array()) {
    throw std::runtime_error("sound.groups must be an array");
  }
  std::vector<SoundGroupSettings> result;
  for (std::size_t i = 0; i < groups->size(); ++i) {
    const auto& entry = (*groups)[i];
    if (!entry.is_object()) {
      Wrong(i, " must be an object");
    }
    SoundGroupSettings settings;
    const auto name = entry.find("name");
    // The type test comes first because get throws the JSON library's own error on a value that is
    // not a string.
    if (name == entry.end() || !name->is_string() || name->get<std::string>().empty()) {
      Wrong(i, ".name must be a text that is not empty");
    }
    settings.name = name->get<std::string>();
    if (const auto count = entry.find("agentCount"); count != entry.end()) {
      // Compared as 64 bits before narrowing, so 4294967297 is refused instead of becoming 1. 8.0
      // is refused too, being stored as a float.
      if (!count->is_number_integer() || count->get<std::int64_t>() < 0 || count->get<std::int64_t>() > 256) {
        Wrong(i, ".agentCount must be a whole number from 0 to 256");
      }
      settings.agent_count = count->get<int>();
    }
    if (const auto avoid = entry.find("avoidBeingReplacedBySamePriority"); avoid != entry.end()) {
      if (!avoid->is_boolean()) {
        Wrong(i, ".avoidBeingReplacedBySamePriority must be true or false");
      }
      settings.avoid_being_replaced_by_same_priority = avoid->get<bool>();
    }
    if (const auto mute = entry.find("mute"); mute != entry.end()) {
      if (!mute->is_boolean()) {
        Wrong(i, ".mute must be true or false");
      }
      settings.mute = mute->get<bool>();
    }
    if (const auto volume = entry.find("volume"); volume != entry.end()) {
      // NaN is neither below 0 nor above 1, so the range tests alone would let it through.
      if (!volume->is_number() || !std::isfinite(volume->get<double>()) || volume->get<double>() < 0 ||
          volume->get<double>() > 1) {
        Wrong(i, ".volume must be a number from 0 to 1");
      }
      settings.volume = volume->get<float>();
    }
    // Runs before the push, or the entry would match itself; the index reported is the later
    // duplicate's.
    for (const SoundGroupSettings& earlier : result) {
      if (earlier.name == settings.name) {
        Wrong(i, ".name repeats the group '" + settings.name + "'");
      }
    }
    result.push_back(std::move(settings));
  }
  return result;
}

}  // namespace framework
