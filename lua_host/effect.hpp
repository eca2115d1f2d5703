#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lua_host/c_entity.hpp"
#include "platform/engine/particle_system.hpp"

namespace Brem {

// A particle-system template shown as an entity (group "Effect"). Its
// lifetime comes from its particle systems at each show; the effect
// component ages it every frame and destroys it when its time is up, unless
// it loops, in which case it lives until deleted. Main thread only.
class Effect final : public CEntity {
 public:
  class EffConfig final : public CEntity::Config {
   public:
    void Clear() override;

    std::string Name;                 // empty: the instance keeps its name
    std::shared_ptr<CEntity> Parent;  // attached to at each show
    scripting::LuaValue OnStop;       // called by Destroy
    float CustomDuration = 0.0f;      // lower bound of the lifetime, seconds
    std::int32_t Layer = 0;           // not 0: render layer of the visible systems
  };

  static constexpr const char* LoopWithoutDurationError = "loop effect need manual varify duration";
  static constexpr const char* NeedlessDeleteWarning =
      "delete noloop effect until particles done. unnecessary operator???";

  // Throws std::invalid_argument for no config.
  static std::shared_ptr<Effect> Create(std::shared_ptr<EffConfig> cfg);

  std::shared_ptr<EffConfig> mEffCfg;
  std::vector<engine::Handle<engine::ParticleSystem>> mParticleSystems;
  std::vector<bool> mEnableParticleSystems;
  bool mPause = false;
  float mDuration = 0.0f;
  bool mIsLoop = false;
  float mCurTime = 0.0f;
  bool mIsDelete = false;
  bool mWaitDelete = false;

  // Ages the effect by the frame's game time; true when it is to be
  // destroyed now.
  bool Update();
  // Emission off; RIGHTNOW: destroyed at the next update, else a looping
  // effect finishes after its lifetime.
  void DoDelete(bool rightnow);
  void Pause();
  void Resume();
  // OnStop, detach, emission as authored, state reset, then the handle's
  // Destroy. Runs once.
  void Destroy() override;
  void OnShow(CEntityLogic& ent) override;
  // Hidden by someone else (its parent hidden, say): the instance gets its
  // authored emission back at once and the effect is destroyed at the next
  // update, so it leaves the list and its OnStop runs.
  void OnHide() override;

 private:
  explicit Effect(std::shared_ptr<EffConfig> cfg);
  // Every listed system gets the emission recorded at show; the lists are
  // dropped.
  void RestoreEmission();
  void FindParticleSystems(engine::GameObject& object);
  void ComputeLifetime();
};

}  // namespace Brem
