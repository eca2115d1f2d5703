#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"

namespace framework {

// A named group of sounds with its own mute flag and volume.
class SoundGroup {
 public:
  explicit SoundGroup(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const noexcept { return name_; }
  bool Mute() const noexcept { return mute_; }
  void SetMute(bool mute) noexcept { mute_ = mute; }
  float Volume() const noexcept { return volume_; }
  // Kept within 0..1, as the engine's audio does; throws std::runtime_error
  // for a value that is not finite.
  void SetVolume(float volume);

 private:
  std::string name_;
  bool mute_ = false;
  float volume_ = 1.0f;
};

// The sound groups. Playing sounds in them comes with the resource manager.
class SoundComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "SoundComponent"; }

  // False, adding nothing, for an empty name or one already present.
  bool AddSoundGroup(std::string name);
  bool HasSoundGroup(std::string_view name) const { return GetSoundGroup(name) != nullptr; }
  // Null when there is none.
  SoundGroup* GetSoundGroup(std::string_view name) const;
  std::vector<SoundGroup*> GetAllSoundGroups() const;
  std::size_t SoundGroupCount() const noexcept { return groups_.size(); }

 protected:
  void OnShutdown() override { groups_.clear(); }

 private:
  std::vector<std::unique_ptr<SoundGroup>> groups_;
};

}  // namespace framework
