#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lua_host/effect.hpp"
#include "platform/framework/framework_component.hpp"

namespace Brem {

// The live effects (Game.Effect): ages each every frame and destroys those
// whose time is up. Walks copy the list first, so OnStop may create, delete
// or clear effects meanwhile; effects created during a walk join the next
// one. Main thread only.
class EffectComponent final : public framework::FrameworkComponent {
 public:
  static constexpr const char* EffectGroup = "Effect";
  std::string_view TypeName() const noexcept override { return "EffectComponent"; }

  std::vector<std::shared_ptr<Effect>> mEffects;

  // Sets the group to "Effect", makes the effect (requesting its show) and
  // lists it. Throws std::invalid_argument for no config.
  std::shared_ptr<Effect> Create(const std::shared_ptr<Effect::EffConfig>& cfg);
  void PauseAll();
  void ResumeAll();
  // The effect stays listed, so the component's update destroys it: at once
  // for RIGHTNOW, after its lifetime for a looping effect.
  void Delete(const std::shared_ptr<Effect>& eff, bool rightnow);
  // Destroys every listed effect in list order; the list is emptied first,
  // so an effect OnStop creates stays listed.
  void Clear();

 protected:
  void Update() override;
  // Quit drops the list without destroying: the scene goes with the program.
  void OnApplicationQuit() override { mEffects.clear(); }
  void OnShutdown() override { mEffects.clear(); }
  void OnDestroyed() override { mEffects.clear(); }

 private:
  bool IsListed(const Effect& effect) const noexcept;
};

}  // namespace Brem
