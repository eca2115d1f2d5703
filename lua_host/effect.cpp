/*
 * Adds a lifetime to an entity handle, worked out from the particle systems of the shown instance.
 * Each show collects the systems, remembers their emission switches and computes a duration;
 * Update then counts time and returns true when the effect is finished, leaving the destroying to
 * its caller. DoDelete, Pause and Resume act on the collected systems. The remembered switches are
 * put back on hide or destroy, because the instance returns to a pool.
 */
#include "lua_host/effect.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

void Effect::EffConfig::Clear() {
  CEntity::Config::Clear();
  Name.clear();
  Parent.reset();
  OnStop = {};
  CustomDuration = 0.0f;
  Layer = 0;
}

// The base is initialised first, so it copies the pointer before the member takes it. Both then
// own the same config.
Effect::Effect(std::shared_ptr<EffConfig> cfg) : CEntity(cfg), mEffCfg(std::move(cfg)) {}

std::shared_ptr<Effect> Effect::Create(std::shared_ptr<EffConfig> cfg) {
  if (!cfg) {
    throw std::invalid_argument("Effect: no config");
  }
  std::shared_ptr<Effect> effect(new Effect(std::move(cfg)));
  effect->RequestShow();
  return effect;
}

void Effect::OnShow(CEntityLogic& ent) {
  if (mEffCfg && mEffCfg->Parent) {
    try {
      // A failed attach is logged and the show goes on, so the effect still plays without its
      // parent.
      AttachParent(*mEffCfg->Parent, std::nullopt, std::any());
    } catch (const std::exception& error) {
      framework::Log::Error(
          framework::Format("Effect '{0}' was not attached to its parent: {1}", GetName(), error.what()));
    }
  }
  CEntity::OnShow(ent);
  // OnCreate may have destroyed the effect.
  if (!mEffCfg || !mUnit) {
    return;
  }
  if (!mEffCfg->Name.empty()) {
    SetName(mEffCfg->Name);
  }
  ComputeLifetime();
  // The handle's clock restarts at each show.
  mCurTime = 0.0f;
  if (mIsLoop && mEffCfg->CustomDuration == 0.0f) {
    framework::Log::Error(LoopWithoutDurationError);
  }
}

// The root always (a pooled instance is still inactive at its show), below
// it only active objects.
void Effect::FindParticleSystems(engine::GameObject& object) {
  for (engine::ParticleSystem* system : object.GetComponents<engine::ParticleSystem>()) {
    mParticleSystems.push_back(engine::MakeHandle(system));
  }
  engine::Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i) {
    engine::GameObject& child = transform.GetChild(i).GetGameObject();
    // An inactive child hides its whole subtree from the search, including active objects below
    // it.
    if (child.ActiveSelf()) {
      FindParticleSystems(child);
    }
  }
}

// Needs both the unit and the config, which OnShow checks before calling.
void Effect::ComputeLifetime() {
  mParticleSystems.clear();
  mEnableParticleSystems.clear();
  mDuration = 0.0f;
  mIsLoop = false;
  FindParticleSystems(mUnit->GetGameObject());
  if (mParticleSystems.empty()) {
    // With no systems there is nothing to time, so the effect counts as looping and runs until
    // DoDelete.
    mIsLoop = true;
  }
  for (const auto& held : mParticleSystems) {
    engine::ParticleSystem& system = *held.Get();
    // Stored before the renderer test can skip the system, so both lists keep the same length and
    // order for RestoreEmission.
    mEnableParticleSystems.push_back(system.Emission().enabled);
    engine::GameObject& object = system.GetGameObject();
    const auto* renderer = object.GetComponent<engine::ParticleSystemRenderer>();
    if (renderer == nullptr || !renderer->IsEnabled()) {
      continue;
    }
    if (mEffCfg->Layer != 0) {
      object.SetLayer(mEffCfg->Layer);
    }
    if (system.Main().loop) {
      mIsLoop = true;
    }
    if (system.Emission().enabled) {
      // The longest system decides: a delay of 0.5 and a largest lifetime of 2 give 2.5. A
      // CustomDuration of 4 would raise that to 4, while 1 would change nothing.
      mDuration = std::max(mDuration, system.Main().start_delay + system.Main().start_lifetime.Largest());
    }
  }
  mDuration = std::max(mDuration, mEffCfg->CustomDuration);
}

void Effect::OnHide() {
  CEntity::OnHide();
  // Destroy has already restored the emission by the time its hide arrives here.
  if (IsDestroyed()) {
    return;
  }
  // The instance is back in its pool and may serve another effect before
  // this one is destroyed: it gets its authored emission now, and this
  // effect lets go of its systems.
  RestoreEmission();
  mIsDelete = true;
}

void Effect::RestoreEmission() {
  for (std::size_t i = 0; i < mParticleSystems.size(); ++i) {
    if (engine::ParticleSystem* system = mParticleSystems[i].Get()) {
      system->Emission().enabled = mEnableParticleSystems[i];
    }
  }
  mParticleSystems.clear();
  mEnableParticleSystems.clear();
}

bool Effect::Update() {
  if (mIsDelete) {
    return true;
  }
  CEntityLogic* unit = mUnit.Get();
  // A looping effect does not advance its clock until DoDelete sets the wait flag, so it then
  // lasts one full duration more. Paused time is not counted either.
  if (mPause || unit == nullptr || (mIsLoop && !mWaitDelete)) {
    return false;
  }
  mCurTime += unit->GetWorld().GetTime().delta_time;
  return mCurTime >= mDuration;
}

void Effect::DoDelete(bool rightnow) {
  for (const auto& held : mParticleSystems) {
    if (engine::ParticleSystem* system = held.Get()) {
      // Stops new particles while living ones play out; the remembered switches stay untouched for
      // the later restore.
      system->Emission().enabled = false;
    }
  }
  if (rightnow) {
    mIsDelete = true;
  } else if (mIsLoop) {
    mWaitDelete = true;
  } else {
    framework::Log::Warning(NeedlessDeleteWarning);
  }
}

void Effect::Pause() {
  mPause = true;
  for (const auto& held : mParticleSystems) {
    if (engine::ParticleSystem* system = held.Get()) {
      system->Pause();
    }
  }
}

void Effect::Resume() {
  mPause = false;
  for (const auto& held : mParticleSystems) {
    if (engine::ParticleSystem* system = held.Get()) {
      system->Play();
    }
  }
}

void Effect::Destroy() {
  if (!BeginDestroy()) {
    return;
  }
  // OnStop may drop the last outside reference, so the effect holds itself until the end.
  const std::shared_ptr<CEntity> keep = shared_from_this();
  const scripting::LuaValue on_stop = mEffCfg ? mEffCfg->OnStop : scripting::LuaValue();
  CallEntityCallback(on_stop, "Effect OnStop");
  // Must come before ReleaseAndHide, which returns the config to the pool only when the base holds
  // the last reference.
  mEffCfg.reset();
  DetachParent(std::any());
  // Has to precede the hide, since OnHide skips the restore for a destroyed effect.
  RestoreEmission();
  mPause = false;
  mCurTime = 0.0f;
  mIsDelete = false;
  mWaitDelete = false;
  ReleaseAndHide();
}

}  // namespace Brem
