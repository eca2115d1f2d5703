#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/ease.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

class World;

// A value moved from where its getter reads it at creation to an end value
// over a duration, through its setter (docs/engine.md, "Tweens"). Handles are
// shared: a tween that completed or was killed reads as dead.
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;

  bool IsActive() const noexcept { return active_; }
  bool IsComplete() const noexcept { return complete_; }
  float Duration() const noexcept { return duration_; }
  // Seconds advanced so far, at most the duration.
  float Elapsed() const noexcept { return elapsed_; }

  // The default ease is OutQuad.
  Tween& SetEase(Ease ease) noexcept {
    ease_ = ease;
    return *this;
  }
  Ease GetEase() const noexcept { return ease_; }
  // Unscaled: advances by the frame's unscaled delta, so it moves while the
  // time scale is 0 (a paused game); scaled (the default) stands still then.
  Tween& SetUnscaledTime(bool unscaled) noexcept {
    unscaled_ = unscaled;
    return *this;
  }
  bool UnscaledTime() const noexcept { return unscaled_; }
  // What Tweens::Kill(target) finds the tween by; any address, never read.
  Tween& SetTarget(const void* target) noexcept {
    target_ = target;
    return *this;
  }
  const void* Target() const noexcept { return target_; }
  // Called after each step sets the value.
  Tween& OnUpdate(Callback callback) {
    on_update_ = std::move(callback);
    return *this;
  }
  // Called once the end value is set, by the last step or by completing.
  Tween& OnComplete(Callback callback) {
    on_complete_ = std::move(callback);
    return *this;
  }

  // Dead from now on; with complete, the end value is set and OnComplete
  // called first. Nothing for a dead tween.
  void Kill(bool complete = false);
  // Kill(true).
  void Complete() { Kill(true); }

 private:
  friend class Tweens;
  friend struct TweenRunner;
  Tween(std::function<void(float)> apply, float duration);
  // Moves on by the frame's time; false once it is dead.
  void Step(float scaled_delta, float unscaled_delta);
  // Sets the end value unless it is set already, then completes.
  void Finish(bool value_set);

  std::function<void(float)> apply_;  // sets the value at an eased progress
  float duration_;
  float elapsed_ = 0.0f;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  const void* target_ = nullptr;
  bool active_ = true;
  bool complete_ = false;
  bool finishing_ = false;
  Callback on_update_;
  Callback on_complete_;
};

// The tweens of the current world. They advance once per frame in the
// frame-start phase, after the hooks added before the first tween (the
// host's main-thread drain); a tween made during that pass (a completion
// callback's) first moves in the next frame.
class Tweens {
 public:
  // Throws std::logic_error without a world. A negative or non-finite
  // duration counts as 0 (done at the first step).
  static std::shared_ptr<Tween> To(std::function<float()> getter, std::function<void(float)> setter, float end,
                                   float duration);
  static std::shared_ptr<Tween> To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                                   Vector2 end, float duration);
  static std::shared_ptr<Tween> To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                   Vector3 end, float duration);
  static std::shared_ptr<Tween> To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                                   float duration);

  // Kills every live tween of the target; returns how many (0 for a null
  // target, which names no tween).
  static int Kill(const void* target, bool complete = false);
  static int KillAll(bool complete = false);
  // Live tweens of the current world (0 without one).
  static int ActiveCount() noexcept;

 private:
  static std::shared_ptr<Tween> Add(std::function<void(float)> apply, float duration);
};

}  // namespace engine
