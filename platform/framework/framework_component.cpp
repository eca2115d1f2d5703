#include "platform/framework/framework_component.hpp"

#include <exception>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

FrameworkComponent::~FrameworkComponent() {
  GameEntry::UnregisterComponent(*this);
}

void FrameworkComponent::Awake() {
  GameEntry::RegisterComponent(*this);
  OnAwake();
}

void FrameworkComponent::OnDestroy() {
  RunShutdown();
  // Out of the registry even when OnDestroyed raises: the engine counts the
  // component destroyed all the same, and a replacement must be able to register.
  struct Unregister {
    FrameworkComponent& component;
    ~Unregister() { GameEntry::UnregisterComponent(component); }
  } unregister{*this};
  OnDestroyed();
}

void FrameworkComponent::RunShutdown() {
  if (shut_down_) {
    return;
  }
  // Set before the call, so an OnShutdown that throws or re-enters is not run again.
  shut_down_ = true;
  try {
    OnShutdown();
  } catch (const std::exception& error) {
    Log::Error(Format("Shutdown of {0} failed: {1}", TypeName(), error.what()));
  }
}

}  // namespace framework
