/*
 * Connects a component to its owner and, through it, to the world and the routine scheduler. The
 * owner pointer is the shared link: the accessors throw without one, while the enabled flag and
 * the message receivers work on a detached component too.
 */
#include "platform/engine/component.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/world.hpp"

namespace engine {

Component::Component() = default;

// Members left out of the initializer list start from their defaults, so the copy has no owner and
// no receivers.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

GameObject& Component::GetGameObject() const {
  if (game_object_ == nullptr) {
    throw std::logic_error(std::string(TypeName()) + " is not on a scene object");
  }
  return *game_object_;
}

Transform& Component::GetTransform() const {
  return GetGameObject().GetTransform();
}

World& Component::GetWorld() const {
  return GetGameObject().GetWorld();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) {
    return;
  }
  // Stored before the owner reconciles, so the new value is what it finds; a detached component
  // just keeps the flag.
  enabled_ = enabled;
  if (game_object_ != nullptr) {
    game_object_->ReconcileComponents();
  }
}

bool Component::IsActiveAndEnabled() const noexcept {
  // The null test must come before the call through the pointer.
  return enabled_ && game_object_ != nullptr && game_object_->ActiveInHierarchy() && !IsDestroyed();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  GameObject& owner = GetGameObject();
  // An inactive owner is reported and yields a default handle, whereas a missing owner has already
  // thrown above. The enabled flag is not consulted.
  if (!owner.ActiveInHierarchy() || IsDestroyed()) {
    ReportError("Routine not started: \"" + owner.GetName() + "\" is not active");
    return {};
  }
  // Passing this records who started the routine, which StopAllRoutines relies on to pick out its
  // own.
  return GetWorld().Routines().Start(std::move(routine), owner, this);
}

void Component::StopRoutine(const RoutineHandle& routine) {
  GetWorld().Routines().Stop(routine);
}

void Component::StopAllRoutines() {
  GetWorld().Routines().StopAllStartedBy(*this);
}

void Component::AddMessageReceiver(std::string method, MessageReceiver receiver) {
  // Replacing in place keeps at most one entry per name, so the lookup can stop at the first
  // match.
  for (auto& [name, existing] : receivers_) {
    if (name == method) {
      existing = std::move(receiver);
      return;
    }
  }
  receivers_.emplace_back(std::move(method), std::move(receiver));
}

void Component::RemoveMessageReceiver(std::string_view method) {
  std::erase_if(receivers_, [method](const auto& entry) { return entry.first == method; });
}

// The pointer refers into the vector, so adding or removing receivers can invalidate it.
const Component::MessageReceiver* Component::FindMessageReceiver(std::string_view method) const noexcept {
  for (const auto& [name, receiver] : receivers_) {
    if (name == method) {
      return &receiver;
    }
  }
  return nullptr;
}

}  // namespace engine
