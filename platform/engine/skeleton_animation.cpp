/*
 * Plays named animations on numbered tracks and tells listeners what happens to them. Changes to a
 * track first update its entries and append events to pending_; Drain then delivers these in
 * order, once the tracks are consistent. Update advances the current entries and promotes queued
 * ones when their delay has passed. SkeletonAnimation drives one such state from the frame time.
 */
#include "platform/engine/skeleton_animation.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/engine/report.hpp"
#include "platform/engine/world.hpp"

namespace engine {

SkeletonData::SkeletonData(std::string name, std::map<std::string, float, std::less<>> durations)
    : durations_(std::move(durations)) {
  SetName(std::move(name));
}

float SkeletonData::Duration(std::string_view animation) const {
  const auto found = durations_.find(animation);
  return found != durations_.end() ? found->second : -1.0f;
}

std::shared_ptr<TrackEntry> AnimationState::MakeEntry(int track, std::string_view animation,
                                                      bool loop) const {
  // Missing data gives the same error as an unknown name. Both checks come before any track is
  // touched, so a failed call changes nothing.
  const float duration = data_ ? data_->Duration(animation) : -1.0f;
  if (duration < 0.0f) {
    throw std::invalid_argument("the skeleton has no animation \"" + std::string(animation) + "\"");
  }
  if (track < 0) {
    throw std::invalid_argument("track indices are not negative");
  }
  auto entry = std::make_shared<TrackEntry>();
  entry->TrackIndex = track;
  entry->AnimationName = std::string(animation);
  entry->Loop = loop;
  entry->AnimationEnd = duration;
  return entry;
}

AnimationState::Track& AnimationState::TrackAt(int track) {
  // Needs a non-negative index, which MakeEntry has checked. Growing the vector invalidates
  // references to other tracks.
  if (static_cast<std::size_t>(track) >= tracks_.size()) {
    tracks_.resize(static_cast<std::size_t>(track) + 1);
  }
  return tracks_[static_cast<std::size_t>(track)];
}

void AnimationState::Replace(Track& track, std::shared_ptr<TrackEntry> next) {
  // A replaced entry gets Interrupt, End, Dispose, and then the new one gets Start; clearing a
  // track skips Interrupt. Each pending event shares ownership, so its entry outlives its place on
  // the track.
  if (track.current) {
    if (next) {
      pending_.push_back({TrackEntryEvent::Interrupt, track.current});
    }
    pending_.push_back({TrackEntryEvent::End, track.current});
    pending_.push_back({TrackEntryEvent::Dispose, track.current});
  }
  track.current = std::move(next);
  if (track.current) {
    pending_.push_back({TrackEntryEvent::Start, track.current});
  }
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view animation, bool loop) {
  auto entry = MakeEntry(track, animation, loop);
  Track& target = TrackAt(track);
  // Queued entries never started, so they get Dispose without End.
  for (auto& queued : target.queue) {
    pending_.push_back({TrackEntryEvent::Dispose, queued});
  }
  target.queue.clear();
  Replace(target, entry);
  // Listeners may resize tracks_, so target must not be used after this call.
  Drain();
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view animation, bool loop,
                                                         float delay) {
  auto entry = MakeEntry(track, animation, loop);
  Track& target = TrackAt(track);
  const TrackEntry* before = !target.queue.empty() ? target.queue.back().get() : target.current.get();
  if (before == nullptr) {
    Replace(target, entry);
    Drain();
    return entry;
  }
  // With a 2 second entry before it, a delay of -0.5 becomes 1.5, 0 becomes 2, and -3 is held at
  // 0.
  entry->Delay = delay <= 0.0f ? std::max(0.0f, before->AnimationEnd + delay) : delay;
  target.queue.push_back(entry);
  return entry;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) {
    return;
  }
  Track& target = tracks_[static_cast<std::size_t>(track)];
  for (auto& queued : target.queue) {
    pending_.push_back({TrackEntryEvent::Dispose, queued});
  }
  target.queue.clear();
  Replace(target, nullptr);
  Drain();
}

void AnimationState::ClearTracks() {
  // The size is read again on each pass because listeners run inside ClearTrack and may add
  // tracks.
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    ClearTrack(static_cast<int>(i));
  }
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  return track >= 0 && static_cast<std::size_t>(track) < tracks_.size() ? tracks_[track].current : nullptr;
}

void AnimationState::Update(float delta) {
  for (Track& track : tracks_) {
    // A copy of the pointer, which keeps the entry usable after Replace swaps it out.
    const auto entry = track.current;
    if (!entry) {
      continue;
    }
    const float before = entry->TrackTime;
    entry->TrackTime += delta * time_scale_ * entry->TimeScale;
    const float end = entry->AnimationEnd;
    // A zero-length animation completes on its first step away from 0. A loop completes when the
    // count of whole durations rises: with an end of 2, going from 1.9 to 2.1 raises it from 0 to
    // 1. Otherwise the step must cross the end, which happens once as time moves forward.
    const bool completed = end <= 0.0f   ? before == 0.0f && entry->TrackTime > 0.0f
                           : entry->Loop ? std::floor(entry->TrackTime / end) > std::floor(before / end)
                                         : before < end && entry->TrackTime >= end;
    if (completed) {
      pending_.push_back({TrackEntryEvent::Complete, entry});
    }
    // Checked after completion, so Complete is delivered before the old entry's Interrupt and End.
    // At most one queued entry per track is promoted in a step.
    if (!track.queue.empty() && entry->TrackTime >= track.queue.front()->Delay) {
      auto next = track.queue.front();
      track.queue.erase(track.queue.begin());
      Replace(track, std::move(next));
    }
  }
  // Delivered after the loop, since a listener that adds a track would invalidate the iteration.
  Drain();
}

void AnimationState::AddListener(TrackEntryEvent event, TrackEntryDelegate listener) {
  // The enum value is the index, so a new event also needs a larger listeners_ array.
  listeners_[static_cast<int>(event)].push_back(std::move(listener));
}

void AnimationState::RemoveListener(TrackEntryEvent event, const TrackEntryDelegate& listener) {
  auto& list = listeners_[static_cast<int>(event)];
  if (const auto found = std::find(list.begin(), list.end(), listener); found != list.end()) {
    list.erase(found);
  }
}

// A listener that changes the state adds to the queue this loop is draining.
void AnimationState::Drain() {
  // A nested call leaves its events to the outer loop, which keeps them in order.
  if (draining_) {
    return;
  }
  draining_ = true;
  while (!pending_.empty()) {
    const Pending next = pending_.front();
    pending_.erase(pending_.begin());
    // A copy, so listeners may add or remove others while it is walked; the change counts from the
    // next event.
    const auto listeners = listeners_[static_cast<int>(next.event)];
    for (const auto& listener : listeners) {
      try {
        listener(next.entry);
      } catch (const std::exception& error) {
        ReportError(std::string("a track entry listener failed: ") + error.what());
      }
    }
  }
  draining_ = false;
}

void SkeletonAnimation::SetData(std::shared_ptr<const SkeletonData> data) {
  data_ = data;
  state_->SetData(std::move(data));
}

void SkeletonAnimation::Start() {
  if (!animation_name_.empty()) {
    // Throws when the data lacks the name or is not set, so SetData must come before the first
    // frame.
    state_->SetAnimation(0, animation_name_, loop_);
  }
}

// The state is held for the step: a listener may destroy this component.
void SkeletonAnimation::Update() {
  const auto state = state_;
  state->Update(GetWorld().GetTime().delta_time);
}

}  // namespace engine
