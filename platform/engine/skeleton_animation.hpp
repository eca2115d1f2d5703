#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/component.hpp"

namespace engine {

// The animations of a skeleton by name, with their durations in seconds.
class SkeletonData : public Object {
 public:
  SkeletonData(std::string name, std::map<std::string, float, std::less<>> durations);
  std::string_view TypeName() const noexcept override { return "SkeletonData"; }
  // The duration, or a negative value for a name the skeleton lacks.
  float Duration(std::string_view animation) const;

 private:
  std::map<std::string, float, std::less<>> durations_;
};

// An animation playing (or queued) on a track.
struct TrackEntry {
  int TrackIndex = 0;
  std::string AnimationName;
  bool Loop = false;
  float Delay = 0.0f;         // seconds of the entry before it that pass before it starts (queued entries)
  float TrackTime = 0.0f;     // seconds played
  float AnimationEnd = 0.0f;  // the animation's duration
  float TimeScale = 1.0f;
};

enum class TrackEntryEvent { Start, Interrupt, End, Dispose, Complete };

using TrackEntryDelegate = Callback<void(std::shared_ptr<TrackEntry> entry)>;

// Tracks of skeletal animations and the events of their entries, as a
// skeletal animation runtime raises them:
//   Start      an entry becomes the current one of its track
//   Interrupt  the current entry is replaced by another
//   End        an entry stops being current (replaced or cleared)
//   Dispose    after End, the entry is finished with
//   Complete   the current entry reaches the end of its animation (each loop)
// Events are raised after the state has changed; an exception escaping a
// listener is reported and the remaining listeners still run.
class AnimationState {
 public:
  AnimationState() = default;
  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  void SetData(std::shared_ptr<const SkeletonData> data) { data_ = std::move(data); }
  float TimeScale() const noexcept { return time_scale_; }
  void SetTimeScale(float scale) noexcept { time_scale_ = scale; }

  // Both raise std::invalid_argument for an animation the skeleton lacks or a
  // negative track.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view animation, bool loop);
  // Starts once the entry before it has played DELAY seconds (its duration
  // plus DELAY when DELAY ≤ 0), at once on an empty track.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view animation, bool loop, float delay);
  void ClearTrack(int track);
  void ClearTracks();
  // The current entry, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;

  void Update(float delta);

  // Adding the same callback twice calls it twice; removing removes one.
  void AddListener(TrackEntryEvent event, TrackEntryDelegate listener);
  void RemoveListener(TrackEntryEvent event, const TrackEntryDelegate& listener);

 private:
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::vector<std::shared_ptr<TrackEntry>> queue;
  };
  struct Pending {
    TrackEntryEvent event;
    std::shared_ptr<TrackEntry> entry;
  };

  std::shared_ptr<TrackEntry> MakeEntry(int track, std::string_view animation, bool loop) const;
  Track& TrackAt(int track);
  void Replace(Track& track, std::shared_ptr<TrackEntry> next);
  void Drain();

  std::shared_ptr<const SkeletonData> data_;
  float time_scale_ = 1.0f;
  std::vector<Track> tracks_;
  std::vector<Pending> pending_;
  bool draining_ = false;
  std::vector<TrackEntryDelegate> listeners_[5];
};

// A skeleton on a scene object, its animation state stepped each frame by
// the scaled frame time. With an animation name set it plays it on track 0
// from its first frame.
class SkeletonAnimation : public Component {
 public:
  std::string_view TypeName() const noexcept override { return "SkeletonAnimation"; }

  AnimationState& GetAnimationState() noexcept { return *state_; }
  // The same state, for holders that may outlive the component.
  const std::shared_ptr<AnimationState>& SharedAnimationState() const noexcept { return state_; }
  const std::shared_ptr<const SkeletonData>& Data() const noexcept { return data_; }
  void SetData(std::shared_ptr<const SkeletonData> data);
  void SetAnimationName(std::string name) { animation_name_ = std::move(name); }
  void SetLoop(bool loop) noexcept { loop_ = loop; }

 protected:
  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<const SkeletonData> data_;
  std::shared_ptr<AnimationState> state_ = std::make_shared<AnimationState>();
  std::string animation_name_;
  bool loop_ = false;
};

}  // namespace engine
