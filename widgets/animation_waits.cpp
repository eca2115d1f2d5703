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

void WaitForAnimatorState::Init(engine::Animator* target, int hash, int on_layer) {
  animator = engine::MakeHandle(target);
  stateHash = hash;
  layer = on_layer;
}

bool WaitForAnimatorState::MoveNext() {
  engine::Animator* current = Usable(animator, layer, stateHash);
  if (current == nullptr) {
    return false;
  }
  if (current->IsInTransition(layer)) {
    return true;
  }
  return current->GetCurrentAnimatorStateInfo(layer).shortNameHash != stateHash;
}

AnimationWaitEnumerator WaitForAnimatorState::GetEnumerator() { return EnumeratorOf(*this); }

void WaitForAnimationDone::Init(engine::Animator* target, int hash, int on_layer) {
  animator = engine::MakeHandle(target);
  stateNameHash = hash;
  layer = on_layer;
}

bool WaitForAnimationDone::MoveNext() {
  engine::Animator* current = Usable(animator, layer, stateNameHash);
  if (current == nullptr) {
    return false;
  }
  if (!animationStarted) {
    const auto first = current->GetCurrentAnimatorStateInfo(layer);
    animationStarted = first.shortNameHash == stateNameHash;
    if (!animationStarted) {
      return true;
    }
    lastTime = first.normalizedTime;
  }
  const auto now = current->GetCurrentAnimatorStateInfo(layer);
  if (now.normalizedTime >= 1.0f || now.shortNameHash != stateNameHash || lastTime > now.normalizedTime) {
    return false;
  }
  lastTime = now.normalizedTime;
  return true;
}

AnimationWaitEnumerator WaitForAnimationDone::GetEnumerator() { return EnumeratorOf(*this); }

}  // namespace Brem
