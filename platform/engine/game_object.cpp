/*
 * Keeps a game object's components in step with its activity and destruction state. Attaching a
 * component or changing the active flag leads to a reconcile pass, which compares what each
 * component should be with what it has been told and delivers Awake, OnEnable or OnDisable for the
 * difference. Notifications may change the object while the pass runs, so loops use indexes,
 * shared pointers keep their targets alive, and flags are set before calls. Routines and final
 * destruction are left to the world.
 */
#include "platform/engine/game_object.hpp"

#include <stdexcept>
#include <string>

#include "platform/engine/notify.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace detail {

std::string DescribeFailure(const Component& component, std::string_view notification,
                            std::string_view what) {
  // Builds text such as: EventSystem.Update on "Menu" failed: reason. The object part is left out
  // when the component has no owner.
  std::string message(component.TypeName());
  message += '.';
  message += notification;
  if (const GameObject* owner = component.FindGameObject()) {
    message += " on \"" + owner->GetName() + "\"";
  }
  message += " failed: ";
  message += what;
  return message;
}

}  // namespace detail

GameObject::GameObject(PassKey, World& world, std::string name)
    : Object(std::move(name)), world_(&world), transform_(std::make_shared<Transform>()) {
  transform_->game_object_ = this;
  // The transform is always components_[0]; ReplaceTransform and ReconcileComponents rely on that
  // place.
  components_.push_back(transform_);
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::shared_ptr<Component> component) {
  if (!component || component->game_object_ != nullptr || component->IsDestroyed()) {
    throw std::invalid_argument("component cannot be attached: it is none, destroyed or on another object");
  }
  if (IsDestroyed() || destroying_) {
    throw std::logic_error("cannot add a component to the destroyed object \"" + GetName() + "\"");
  }
  // An object has exactly one transform, so a new one takes over the old one's role instead of
  // being appended.
  if (auto transform = std::dynamic_pointer_cast<Transform>(component)) {
    ReplaceTransform(std::move(transform));
    return;
  }
  component->game_object_ = this;
  components_.push_back(component);
  world_->Register(*component);
  // On an active object, Awake and, if the component is enabled, OnEnable are delivered before
  // Attach returns.
  ReconcileComponents();
}

void GameObject::ReplaceTransform(std::shared_ptr<Transform> transform) {
  Transform& previous = *transform_;
  transform->TakePlacement(previous);
  // The parent's own list needs no change, since it holds game objects, not transforms. The
  // children do point at the transform, so each is redirected below.
  transform->parent_ = previous.parent_;
  transform->children_ = std::move(previous.children_);
  for (const auto& child : transform->children_) {
    child->transform_->parent_ = transform.get();
  }
  transform->game_object_ = this;
  components_.front() = transform;
  previous.parent_ = nullptr;
  previous.game_object_ = nullptr;
  previous.MarkDestroyed();
  // The graveyard takes over the old transform's ownership, so references to it, such as previous
  // here, do not dangle at once.
  world_->graveyard_components_.push_back(std::move(transform_));
  transform_ = std::move(transform);
}

GameObject* GameObject::ParentObject() const noexcept {
  return transform_->parent_ != nullptr ? transform_->parent_->game_object_ : nullptr;
}

void GameObject::ReconcileComponents() {
  // Index loop over copies: a notification may add or destroy components.
  for (std::size_t i = 1; i < components_.size(); ++i) {
    std::shared_ptr<Component> component = components_[i];
    if (component->IsDestroyed() || component->destroying_) {
      continue;
    }
    if (active_in_hierarchy_ && !component->awoken_) {
      // Set before the call, so a nested pass started from Awake does not deliver it twice. Awake
      // does not depend on enabled_; only OnEnable does.
      component->awoken_ = true;
      detail::Deliver(*component, "Awake", [&component] { component->Awake(); });
    }
    // Worked out after Awake, which may have disabled, destroyed or detached the component.
    bool should_be_enabled = active_in_hierarchy_ && component->enabled_ && !component->IsDestroyed() &&
                             component->game_object_ == this;
    // enable_delivered_ records what the component was last told, so OnEnable and OnDisable
    // alternate and OnDisable never comes first.
    if (should_be_enabled && !component->enable_delivered_) {
      component->enable_delivered_ = true;
      detail::Deliver(*component, "OnEnable", [&component] { component->OnEnable(); });
    } else if (!should_be_enabled && component->enable_delivered_) {
      component->enable_delivered_ = false;
      detail::Deliver(*component, "OnDisable", [&component] { component->OnDisable(); });
    }
  }
}

void GameObject::UpdateActivity() {
  // Flags first for the whole subtree, notifications after, so a component
  // reacting to OnEnable already sees every descendant in its new state.
  std::vector<std::shared_ptr<GameObject>> changed;
  auto visit = [&changed](auto& self, GameObject& object) -> void {
    GameObject* parent = object.ParentObject();
    bool active = object.active_self_ && (parent == nullptr || parent->active_in_hierarchy_) &&
                  !object.IsDestroyed() && !object.destroying_;
    // An unchanged object ends the descent, since its children's inputs are unchanged as well.
    // Activating a child under an inactive parent therefore changes nothing until the parent
    // becomes active.
    if (active == object.active_in_hierarchy_) {
      return;
    }
    object.active_in_hierarchy_ = active;
    changed.push_back(std::static_pointer_cast<GameObject>(object.shared_from_this()));
    for (const auto& child : object.transform_->children_) {
      self(self, *child);
    }
  };
  visit(visit, *this);
  for (const auto& object : changed) {
    // An earlier object's notification may have destroyed this one.
    if (object->IsDestroyed() || object->destroying_) {
      continue;
    }
    object->ReconcileComponents();
    // The flag is read after the notifications, which may have made the object active again; its
    // routines then go on.
    if (!object->active_in_hierarchy_) {
      world_->Routines().StopAll(*object);
    }
  }
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active) {
    return;
  }
  active_self_ = active;
  UpdateActivity();
}

void GameObject::SetLayer(int layer) {
  // Layers are used as bit positions in a camera's 32-bit culling mask, hence the range.
  if (layer < 0 || layer > 31) {
    throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
  }
  layer_ = layer;
}

RoutineHandle GameObject::StartRoutine(Routine routine) {
  if (!active_in_hierarchy_ || IsDestroyed()) {
    // Reported, not thrown: the caller gets an empty handle.
    ReportError("Routine not started: \"" + GetName() + "\" is not active");
    return {};
  }
  return world_->Routines().Start(std::move(routine), *this, nullptr);
}

void GameObject::StopRoutine(const RoutineHandle& routine) {
  world_->Routines().Stop(routine);
}

void GameObject::StopAllRoutines() {
  world_->Routines().StopAll(*this);
}

bool GameObject::SendMessage(std::string_view method, const std::string& argument) {
  bool delivered = false;
  for (std::size_t i = 0; i < components_.size(); ++i) {
    std::shared_ptr<Component> component = components_[i];
    const Component::MessageReceiver* found = component->FindMessageReceiver(method);
    // Activity is not checked, so receivers on inactive objects and disabled components get
    // messages too.
    if (found == nullptr || component->IsDestroyed()) {
      continue;
    }
    delivered = true;
    // A copy: the receiver may replace or remove itself.
    Component::MessageReceiver receiver = *found;
    detail::Deliver(*component, method, [&receiver, &argument] { receiver(argument); });
  }
  return delivered;
}

void GameObject::Destroy() {
  world_->Destroy(*this);
}

}  // namespace engine
