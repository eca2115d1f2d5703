#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/audio_clip.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/framework/sound_events.hpp"
#include "platform/framework/sound_output.hpp"

namespace framework {

// One channel of a sound group: plays one sound at a time on the headless
// timed model (a position in the clip, a loop, a fade factor).
class SoundAgent {
 public:
  // 0 when the agent is free.
  int SerialId() const noexcept { return serial_id_; }
  bool IsPlaying() const noexcept { return serial_id_ != 0; }
  const std::string& SoundAssetName() const noexcept { return asset_name_; }
  const PlaySoundParams& Params() const noexcept { return params_; }
  // Seconds into the clip.
  float Time() const noexcept { return time_; }
  float Length() const noexcept { return clip_ ? clip_->Length() : 0.0f; }
  // 0..1: rises during a fade-in, falls during a fade-out.
  float FadeFactor() const noexcept { return fade_; }
  // Stopped with a fade-out that has not ended yet.
  bool IsStopping() const noexcept { return stopping_; }
  bool IsBound() const noexcept { return bound_; }
  // The bound object's world position, followed every frame.
  engine::Vector3 Position() const noexcept { return position_; }

 private:
  friend class SoundGroup;
  friend class SoundComponent;
  void Start(int serial_id, std::string asset_name, std::shared_ptr<engine::AudioClip> clip,
             const PlaySoundParams& params, engine::Handle<engine::Component> binding);
  void Stop(float fade_out_seconds);
  void Free();
  void Advance(float delta);
  void FollowBinding();

  int serial_id_ = 0;
  std::string asset_name_;
  std::shared_ptr<engine::AudioClip> clip_;
  PlaySoundParams params_;
  float time_ = 0.0f;
  float fade_ = 1.0f;
  // Seconds of the running fade, and how far it is; the fade-out runs from
  // the factor reached when it began.
  float fade_seconds_ = 0.0f;
  float fade_elapsed_ = 0.0f;
  float fade_from_ = 0.0f;
  bool stopping_ = false;
  bool bound_ = false;
  bool fresh_ = false;  // started this frame: its time starts with the next
  engine::Handle<engine::Component> binding_;
  engine::Vector3 position_;
  std::uint64_t started_order_ = 0;
};

// A named group of sounds with its own mute flag, volume and agents. Shared,
// so a script that holds one changes the manager's own group.
class SoundGroup : public std::enable_shared_from_this<SoundGroup> {
 public:
  explicit SoundGroup(std::string name, int agent_count = 1,
                      bool avoid_being_replaced_by_same_priority = false);
  const std::string& Name() const noexcept { return name_; }
  bool Mute() const noexcept { return mute_; }
  void SetMute(bool mute) noexcept { mute_ = mute; }
  float Volume() const noexcept { return volume_; }
  // Kept within 0..1, as the engine's audio does; throws std::runtime_error
  // for a value that is not finite.
  void SetVolume(float volume);
  // When all agents are busy, a new sound takes the agent of one with a lower
  // priority; at equal priority too unless this is set.
  bool AvoidBeingReplacedBySamePriority() const noexcept { return avoid_same_priority_; }
  const std::vector<SoundAgent>& Agents() const noexcept { return agents_; }
  // What an agent's sound is heard at now: 0 when muted, else group volume x
  // volume in group x fade factor.
  float HeardVolume(const SoundAgent& agent) const noexcept;

 private:
  friend class SoundComponent;
  // The agent a new sound of PRIORITY plays on, or null: a free one, else one
  // fading out after a stop (nearest silence first), else the lowest
  // priority one (oldest first) that the rule above lets go.
  SoundAgent* ChooseAgent(int priority);

  std::string name_;
  bool mute_ = false;
  float volume_ = 1.0f;
  bool avoid_same_priority_ = false;
  std::vector<SoundAgent> agents_;
};

// What the project file's "sound" section sets for one group.
struct SoundGroupSettings {
  std::string name;
  int agent_count = 1;
  bool avoid_being_replaced_by_same_priority = false;
  bool mute = false;
  float volume = 1.0f;
};

// The sound groups and the sounds playing in them. Clips load through the
// resource manager (asset type SoundClip); each agent keeps a timed model of
// what is heard, advanced on unscaled frame time in the component's update
// (fades, the end of a clip, loops). Nothing reaches an audio device unless
// an output is set, which hears the model at the end of each update.
//
// A sound bound to a component follows its scene object's world position;
// when that object is destroyed or deactivated (or the component destroyed)
// the sound stops with the fade-out of its parameters.
//
// Success and failure of a play are posted on the event pool (queued fire).
// Main thread only.
class SoundComponent final : public FrameworkComponent {
 public:
  SoundComponent();
  ~SoundComponent() override;
  std::string_view TypeName() const noexcept override { return "SoundComponent"; }

  // False, adding nothing, for an empty name or one already present, or an
  // agent count below 0.
  bool AddSoundGroup(std::string name, int agent_count = 1,
                     bool avoid_being_replaced_by_same_priority = false);
  // Adds the groups of the settings with their mute flags and volumes;
  // throws std::runtime_error naming a group that cannot be added.
  void ApplySettings(const std::vector<SoundGroupSettings>& groups);
  bool HasSoundGroup(std::string_view name) const { return GetSoundGroup(name) != nullptr; }
  // Null when there is none.
  SoundGroup* GetSoundGroup(std::string_view name) const;
  std::vector<SoundGroup*> GetAllSoundGroups() const;
  std::size_t SoundGroupCount() const noexcept { return groups_.size(); }

  // Loads the clip and plays it in the group; returns the sound's serial id
  // (0 once shut down). Ids are unique in the process, so an id kept from a
  // framework that was restarted never names a sound of the new one. Every outcome is an event, also an unknown group.
  // BINDING may be none.
  int PlaySound(std::string asset_name, std::string_view group_name, const PlaySoundParams& params = {},
                engine::Handle<engine::Component> binding = nullptr, std::any user_data = {});
  // Stops a loading or playing sound (fading out over FADE_OUT_SECONDS; 0 is
  // at once); false when no sound has that id.
  bool StopSound(int serial_id, float fade_out_seconds = 0.0f);
  void StopAllSounds(float fade_out_seconds = 0.0f);
  bool IsLoadingSound(int serial_id) const { return loading_.contains(serial_id); }
  std::size_t LoadingSoundCount() const noexcept { return loading_.size(); }
  // The agent playing that sound (also while it fades out), or null.
  const SoundAgent* FindSound(int serial_id) const;
  // The group of the agent playing that sound, or null.
  const SoundGroup* FindSoundGroupOf(int serial_id) const;

  // Where the sounds are heard from the next update on; null for none. The
  // output replaced hears that nothing plays any more.
  void SetOutput(std::shared_ptr<SoundOutput> output);

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  struct Loading {
    std::string asset_name;
    std::string group_name;
    PlaySoundParams params;
    engine::Handle<engine::Component> binding;
    std::any user_data;
  };
  void OnClipLoaded(int serial_id, const std::shared_ptr<engine::Object>& asset, float duration);
  void OnClipFailed(int serial_id, const std::string& message);
  void Fail(int serial_id, const std::string& asset_name, const std::string& group_name,
            const PlaySoundParams& params, PlaySoundErrorCode code, const std::string& message,
            std::any user_data);
  void Post(std::shared_ptr<GameEventArgs> e);
  void TellOutput();

  std::vector<std::shared_ptr<SoundGroup>> groups_;
  std::map<int, Loading> loading_;
  std::uint64_t next_order_ = 1;
  // Load callbacks hold it weakly, so none reaches a manager that is gone.
  std::shared_ptr<SoundComponent*> self_;
  std::shared_ptr<SoundOutput> output_;
  std::vector<HeardSound> heard_;  // reused each frame
};

}  // namespace framework
