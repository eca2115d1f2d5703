#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/engine/animator.hpp"
#include "platform/engine/object.hpp"

namespace Brem {

// Steps a wait: each MoveNext polls it; while the poll says "keep waiting" the
// step yields the wait's hash, and once it says "go on" the enumeration is over
// for good.
class AnimationWaitEnumerator {
 public:
  AnimationWaitEnumerator(std::shared_ptr<void> keep_alive, std::function<bool()> poll,
                          std::function<int()> current)
      : keep_alive_(std::move(keep_alive)), poll_(std::move(poll)), current_(std::move(current)) {}

  bool MoveNext();
  int Current() const { return current_(); }
  // Starting over is not supported: raises std::logic_error.
  [[noreturn]] void Reset();

 private:
  std::shared_ptr<void> keep_alive_;
  std::function<bool()> poll_;
  std::function<int()> current_;
  bool ended_ = false;
};

// Keeps a routine waiting until the animator's layer shows the state.
class WaitForAnimatorState : public std::enable_shared_from_this<WaitForAnimatorState> {
 public:
  WaitForAnimatorState(engine::Animator* target, std::string_view state_name, int on_layer = 0) {
    Init(target, state_name, on_layer);
  }
  WaitForAnimatorState(engine::Animator* target, int hash, int on_layer = 0) { Init(target, hash, on_layer); }

  void Init(engine::Animator* target, std::string_view state_name, int on_layer = 0) {
    Init(target, engine::Animator::StringToHash(state_name), on_layer);
  }
  void Init(engine::Animator* target, int hash, int on_layer = 0);

  // True while the routine must keep waiting.
  bool MoveNext();
  int Current() const noexcept { return stateHash; }
  void Reset() noexcept {}
  // The enumerator shares ownership when this wait is owned by a shared_ptr;
  // otherwise it must not outlive the wait.
  AnimationWaitEnumerator GetEnumerator();

  // Scripts read and write these; a bad layer or hash only makes MoveNext end.
  int layer = 0;
  int stateHash = 0;
  engine::Handle<engine::Animator> animator;
};

// Keeps a routine waiting until the animator's layer has played the state once
// (or left it, or started it over).
class WaitForAnimationDone : public std::enable_shared_from_this<WaitForAnimationDone> {
 public:
  WaitForAnimationDone(engine::Animator* target, std::string_view state_name, int on_layer = 0) {
    Init(target, state_name, on_layer);
  }
  WaitForAnimationDone(engine::Animator* target, int hash, int on_layer = 0) { Init(target, hash, on_layer); }

  // Re-arms the wait; whether the state was seen starting and the last time
  // seen are kept.
  void Init(engine::Animator* target, std::string_view state_name, int on_layer = 0) {
    Init(target, engine::Animator::StringToHash(state_name), on_layer);
  }
  void Init(engine::Animator* target, int hash, int on_layer = 0);

  bool MoveNext();
  int Current() const noexcept { return stateNameHash; }
  void Reset() noexcept {}
  AnimationWaitEnumerator GetEnumerator();

  int layer = 0;
  float lastTime = 0.0f;
  int stateNameHash = 0;
  engine::Handle<engine::Animator> animator;
  bool animationStarted = false;
};

}  // namespace Brem
