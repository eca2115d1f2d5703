#pragma once

// Shared by the World's source files only; not part of the engine's interface.

#include <cstddef>

#include "platform/engine/notify.hpp"
#include "platform/engine/world.hpp"

namespace engine {

template <class Notify>
void World::NotifyApplication(const char* what, Notify&& notify) {
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    Component* component = updates_[i];
    if (component == nullptr || !component->awoken_ || component->IsDestroyed() ||
        !component->game_object_->ActiveInHierarchy()) {
      continue;
    }
    detail::Deliver(*component, what, [&notify, component] { notify(*component); });
  }
}

}  // namespace engine
