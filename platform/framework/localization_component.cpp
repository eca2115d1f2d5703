/*
 * Takes the Base component's localization helper once, on awake; a helper set there later is not
 * picked up here.
 */
#include "platform/framework/localization_component.hpp"

#include "platform/framework/base_component.hpp"
#include "platform/framework/game_entry.hpp"

namespace framework {

void LocalizationComponent::OnAwake() {
  if (auto* base = GameEntry::GetComponent<BaseComponent>(); base && base->GetLocalizationHelper()) {
    manager_.SetHelper(base->GetLocalizationHelper());
  }
}

}  // namespace framework
