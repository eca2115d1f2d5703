#include "widgets/animation_waits.hpp"

#include <stdexcept>

namespace Brem {

namespace {

// The animator when it can be asked about the state at all.
engine::Animator* Usable(const engine::Handle<engine::Animator>& handle, int layer, int hash) {
  engine::Animator* animator = handle.Get();
  if (animator == nullptr || !animator->IsActiveAndEnabled() || animator->Controller() == nullptr ||
      !animator->HasState(layer, hash)) {
    return nullptr;
  }
  return animator;
}

template <class Wait>
AnimationWaitEnumerator EnumeratorOf(Wait& wait) {
  std::shared_ptr<Wait> owner = wait.weak_from_this().lock();
  Wait* target = &wait;
  return AnimationWaitEnumerator(owner, [target] { return target->MoveNext(); },
                                 [target] { return target->Current(); });
}

}  // namespace

bool AnimationWaitEnumerator::MoveNext() {
  if (ended_) {
    return false;
  }
  ended_ = !poll_();
  return !ended_;
}

void AnimationWaitEnumerator::Reset() {
  throw std::logic_error("Reset: an animation wait cannot start over");
}

void WaitForAnimatorState::Init(engine::Animator* animator, int hash, int layer) {
  animator_ = engine::MakeHandle(animator);
  state_hash_ = hash;
  layer_ = layer;
}

bool WaitForAnimatorState::MoveNext() {
  engine::Animator* animator = Usable(animator_, layer_, state_hash_);
  if (animator == nullptr) {
    return false;
  }
  if (animator->IsInTransition(layer_)) {
    return true;
  }
  return animator->GetCurrentAnimatorStateInfo(layer_).shortNameHash != state_hash_;
}

AnimationWaitEnumerator WaitForAnimatorState::GetEnumerator() { return EnumeratorOf(*this); }

void WaitForAnimationDone::Init(engine::Animator* animator, int hash, int layer) {
  animator_ = engine::MakeHandle(animator);
  state_name_hash_ = hash;
  layer_ = layer;
}

bool WaitForAnimationDone::MoveNext() {
  engine::Animator* animator = Usable(animator_, layer_, state_name_hash_);
  if (animator == nullptr) {
    return false;
  }
  if (!animation_started_) {
    const auto first = animator->GetCurrentAnimatorStateInfo(layer_);
    animation_started_ = first.shortNameHash == state_name_hash_;
    if (!animation_started_) {
      return true;
    }
    last_time_ = first.normalizedTime;
  }
  const auto now = animator->GetCurrentAnimatorStateInfo(layer_);
  if (now.normalizedTime >= 1.0f || now.shortNameHash != state_name_hash_ || last_time_ > now.normalizedTime) {
    return false;
  }
  last_time_ = now.normalizedTime;
  return true;
}

AnimationWaitEnumerator WaitForAnimationDone::GetEnumerator() { return EnumeratorOf(*this); }

}  // namespace Brem
