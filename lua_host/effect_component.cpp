/*
 * Keeps the list of live effects and drives them from the frame update. Create appends to the
 * list, Delete only passes the request on to the effect, and the next walk of Update destroys what
 * has finished and then unlists it. PauseAll, ResumeAll and Clear go through the same list.
 */
#include "lua_host/effect_component.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Brem {

std::shared_ptr<Effect> EffectComponent::Create(const std::shared_ptr<Effect::EffConfig>& cfg) {
  if (!cfg) {
    throw std::invalid_argument("EffectComponent.Create: no config");
  }
  // Overwrites whatever group the caller set in its own config object.
  cfg->Group = EffectGroup;
  std::shared_ptr<Effect> effect = Effect::Create(cfg);
  mEffects.push_back(effect);
  return effect;
}

bool EffectComponent::IsListed(const Effect& effect) const noexcept {
  return std::any_of(mEffects.begin(), mEffects.end(),
                     [&effect](const auto& held) { return held.get() == &effect; });
}

void EffectComponent::Update() {
  const std::vector<std::shared_ptr<Effect>> effects = mEffects;
  // Newest first, over the copy. IsListed skips effects that an earlier OnStop in this walk
  // removed through Clear.
  for (auto at = effects.rbegin(); at != effects.rend(); ++at) {
    Effect& effect = **at;
    // One the script destroyed itself would never age again.
    if (!IsListed(effect) || (!effect.IsDestroyed() && !effect.Update())) {
      continue;
    }
    effect.Destroy();
    // Erased by identity, since OnStop may have changed the list during Destroy.
    std::erase_if(mEffects, [&effect](const auto& held) { return held.get() == &effect; });
  }
}

void EffectComponent::PauseAll() {
  for (const auto& effect : std::vector<std::shared_ptr<Effect>>(mEffects)) {
    effect->Pause();
  }
}

void EffectComponent::ResumeAll() {
  for (const auto& effect : std::vector<std::shared_ptr<Effect>>(mEffects)) {
    effect->Resume();
  }
}

void EffectComponent::Delete(const std::shared_ptr<Effect>& eff, bool rightnow) {
  if (eff) {
    eff->DoDelete(rightnow);
  }
}

void EffectComponent::Clear() {
  const std::vector<std::shared_ptr<Effect>> effects = std::exchange(mEffects, {});
  for (const auto& effect : effects) {
    effect->Destroy();
  }
}

}  // namespace Brem
