/*
 * Moves values over time by calling a function of eased progress once per frame. Tweens::To reads
 * the start value, binds start, end and setter into that function and passes it to Add, which
 * finds or creates the current world's runner. The runner's frame-start hook steps its tweens and
 * then drops the dead ones. Setters and callbacks run in the middle of these loops and may start
 * or kill tweens, so the loops that run them work on copies of the list.
 */
#include "platform/engine/tween.hpp"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/engine/report.hpp"
#include "platform/engine/world.hpp"

namespace engine {

// The tweens of one world; its frame-start hook owns them, so they go with it.
struct TweenRunner {
  std::vector<std::shared_ptr<Tween>> tweens;
  void Advance(const FrameTime& time);
};

namespace {

using Runner = TweenRunner;

// The world that last got a runner. The weak pointer leaves ownership to the hook, so a new world
// at a destroyed one's address does not find the old runner.
struct Current {
  World* world = nullptr;
  std::weak_ptr<Runner> runner;
};

Current& TheCurrent() {
  static Current current;
  return current;
}

Runner* FindRunner() noexcept {
  Current& current = TheCurrent();
  World* world = World::Current();
  if (world == nullptr || world != current.world) {
    return nullptr;
  }
  // The temporary owner ends here; the raw pointer is good only while the world's hook holds the
  // runner.
  return current.runner.lock().get();
}

Runner& RunnerOfTheWorld() {
  if (Runner* runner = FindRunner()) {
    return *runner;
  }
  World* world = World::Current();
  if (world == nullptr) {
    throw std::logic_error("tweens need a world");
  }
  auto runner = std::make_shared<Runner>();
  // The captured shared pointer is what keeps the runner alive; Current only watches it.
  world->AddHook(FramePhase::FrameStart, [runner, world] { runner->Advance(world->GetTime()); });
  TheCurrent() = {world, runner};
  return *runner;
}

// Runs a tween's callback; an exception is reported, and it kills the tween
// so it does not repeat every frame.
template <class F>
bool Guarded(const char* what, F&& work) {
  // The false result is what lets Step and Finish act on a failure; the exception itself goes no
  // further.
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    ReportError(std::string("tween ") + what + " failed: " + error.what());
  } catch (...) {
    ReportError(std::string("tween ") + what + " failed");
  }
  return false;
}

}  // namespace

Tween::Tween(std::function<void(float)> apply, float duration)
    : apply_(std::move(apply)), duration_(std::isfinite(duration) && duration > 0.0f ? duration : 0.0f) {}

void Tween::Finish(bool value_set) {
  // The end value, then the callback: it may start a new tween on the target.
  finishing_ = true;
  // Cuts off the overshoot: 1.03 seconds into a 1 second tween reads as 1.
  elapsed_ = duration_;
  bool set = value_set || Guarded("setter", [this] { apply_(1.0f); });
  // Dead before the callback runs, so a callback that counts or kills tweens no longer meets this
  // one.
  active_ = false;
  complete_ = set;
  // Taking the callbacks out releases what they captured, such as a handle to this very tween,
  // which would otherwise keep it alive.
  Callback callback = std::move(on_complete_);
  on_update_ = nullptr;
  on_complete_ = nullptr;
  if (set && callback) {
    Guarded("completion callback", callback);
  }
}

void Tween::Kill(bool complete) {
  // While finishing, a setter or callback that kills its own tween gets nothing, so completion
  // cannot start twice.
  if (!active_ || finishing_) {
    return;
  }
  if (complete) {
    Finish(false);
    return;
  }
  active_ = false;
  on_update_ = nullptr;
  on_complete_ = nullptr;
}

void Tween::Step(float scaled_delta, float unscaled_delta) {
  if (!active_) {
    return;
  }
  elapsed_ += unscaled_ ? unscaled_delta : scaled_delta;
  // With duration 0 this holds at the first step for any delta of 0 or more, so the division below
  // is not reached.
  bool last = elapsed_ >= duration_;
  // Half a second into 2 seconds eases 0.25. The last step skips the ease and passes exactly 1, so
  // the end value is hit whatever the frame length.
  float progress = last ? 1.0f : EaseValue(ease_, elapsed_ / duration_);
  if (!Guarded("setter", [this, progress] { apply_(progress); })) {
    active_ = false;
    return;
  }
  if (on_update_) {
    // A copy: the callback may replace itself.
    Callback update = on_update_;
    if (!Guarded("update callback", update)) {
      active_ = false;
      return;
    }
  }
  // The update callback may have killed or completed the tween.
  if (last && active_) {
    // True because this step has already applied progress 1; the setter is not called again.
    Finish(true);
  }
}

void TweenRunner::Advance(const FrameTime& time) {
  // Tweens added meanwhile wait for the next frame.
  std::vector<std::shared_ptr<Tween>> pass = tweens;
  // A tween killed by an earlier one in this pass is still in the copy; Step returns at once for
  // it.
  for (const std::shared_ptr<Tween>& tween : pass) {
    tween->Step(time.delta_time, time.unscaled_delta_time);
  }
  // The one place tweens leave the list. Until then killed ones stay in it, so other loops check
  // IsActive.
  std::erase_if(tweens, [](const std::shared_ptr<Tween>& tween) { return !tween->IsActive(); });
}

// Callers build apply before this runs, so without a world the getter has already been read when
// the exception comes.
std::shared_ptr<Tween> Tweens::Add(std::function<void(float)> apply, float duration) {
  Runner& runner = RunnerOfTheWorld();
  // Plain new, since make_shared cannot reach the private constructor.
  std::shared_ptr<Tween> tween(new Tween(std::move(apply), duration));
  runner.tweens.push_back(tween);
  return tween;
}

namespace {

template <class V, class Lerp>
std::function<void(float)> Mover(std::function<V()>& getter, std::function<void(V)> setter, V end, Lerp lerp) {
  // Fails at creation, not with an empty call at some later frame.
  if (!getter || !setter) {
    throw std::invalid_argument("a tween needs a getter and a setter");
  }
  // Read once. Each step computes from this start, not from the present value, so changes made
  // elsewhere meanwhile are overwritten.
  V start = getter();
  return [start, end, setter = std::move(setter), lerp](float progress) { setter(lerp(start, end, progress)); };
}

}  // namespace

std::shared_ptr<Tween> Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                                  float duration) {
  // From 10 to 4, progress 0.5 gives 7. Progress is not clamped, so an ease that leaves 0..1
  // carries the value past its ends.
  return Add(Mover<float>(getter, std::move(setter), end,
                          [](float a, float b, float t) { return a + (b - a) * t; }),
             duration);
}

std::shared_ptr<Tween> Tweens::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                                  Vector2 end, float duration) {
  return Add(Mover<Vector2>(getter, std::move(setter), end, &Vector2::LerpUnclamped), duration);
}

std::shared_ptr<Tween> Tweens::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                  Vector3 end, float duration) {
  return Add(Mover<Vector3>(getter, std::move(setter), end, &Vector3::LerpUnclamped), duration);
}

std::shared_ptr<Tween> Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end,
                                  float duration) {
  return Add(Mover<Color>(getter, std::move(setter), end, &Color::LerpUnclamped), duration);
}

int Tweens::Kill(const void* target, bool complete) {
  Runner* runner = FindRunner();
  // Tweens without a target are not a target's: a nil passed by a script
  // must not kill them all.
  if (runner == nullptr || target == nullptr) {
    return 0;
  }
  int killed = 0;
  // A completion callback may add tweens to the list as it goes.
  std::vector<std::shared_ptr<Tween>> tweens = runner->tweens;
  for (const std::shared_ptr<Tween>& tween : tweens) {
    // Checked at its turn, so a tween that an earlier callback killed is not counted.
    if (tween->IsActive() && tween->Target() == target) {
      tween->Kill(complete);
      ++killed;
    }
  }
  return killed;
}

int Tweens::KillAll(bool complete) {
  Runner* runner = FindRunner();
  if (runner == nullptr) {
    return 0;
  }
  int killed = 0;
  // Tweens that completion callbacks start during the loop are not in this copy and survive.
  std::vector<std::shared_ptr<Tween>> tweens = runner->tweens;
  for (const std::shared_ptr<Tween>& tween : tweens) {
    if (tween->IsActive()) {
      tween->Kill(complete);
      ++killed;
    }
  }
  return killed;
}

int Tweens::ActiveCount() noexcept {
  Runner* runner = FindRunner();
  if (runner == nullptr) {
    return 0;
  }
  int count = 0;
  for (const std::shared_ptr<Tween>& tween : runner->tweens) {
    count += tween->IsActive() ? 1 : 0;
  }
  return count;
}

}  // namespace engine
