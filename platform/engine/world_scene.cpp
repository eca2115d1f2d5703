/*
 * Builds, copies, searches and tears down the object tree of a World. Objects are held by the root
 * list or by their parent's child list, while components also sit in a flat update list whose
 * slots are blanked on removal and closed up later. Copying runs in stages: build the whole tree
 * inactive, attach its components, redirect its references, then place and activate it. Destroy
 * only queues, and DestroyPending drains the queues through the same two routines that the
 * immediate calls use. Those routines deliver OnDisable before OnDestroy, then move what they
 * removed into graveyard lists that keep it alive past the call.
 */
#include "platform/engine/world.hpp"

#include <stdexcept>
#include <string>

#include "platform/engine/clone_map.hpp"
#include "platform/engine/notify.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/routine_scheduler.hpp"

namespace engine {

void World::Register(Component& component) {
  // Taken before the push, so size() is the index the component is about to get.
  component.update_slot_ = updates_.size();
  updates_.push_back(&component);
  pending_start_.push_back(MakeHandle(&component));
}

void World::Unregister(Component& component) noexcept {
  // The slot must still hold this very component. A second call, or one with a stale slot that
  // another component has since taken, changes nothing.
  if (component.update_slot_ < updates_.size() && updates_[component.update_slot_] == &component) {
    // Blanked, not erased: NotifyApplication walks this list by index and skips nulls, so a
    // component can go away during the walk without shifting the others.
    updates_[component.update_slot_] = nullptr;
    updates_dirty_ = true;
  }
}

// Must not run while something walks updates_ by index, since entries move down. With [A, null,
// C], C goes from slot 2 to slot 1, and its update_slot_ is rewritten so that a later Unregister
// still finds it.
void World::CompactUpdateList() {
  if (!updates_dirty_) {
    return;
  }
  std::erase(updates_, nullptr);
  for (std::size_t i = 0; i < updates_.size(); ++i) {
    updates_[i]->update_slot_ = i;
  }
  updates_dirty_ = false;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
  if (parent != nullptr && (&parent->GetWorld() != this || parent->GetGameObject().IsDestroyed())) {
    throw std::invalid_argument("the parent of \"" + name + "\" is not in this scene");
  }
  auto object = std::make_shared<GameObject>(GameObject::PassKey{}, *this, std::move(name));
  object->transform_->parent_ = parent;
  // Whichever list is chosen holds an owning pointer, which keeps the returned reference valid
  // after the local one is gone.
  if (parent != nullptr) {
    parent->children_.push_back(object);
  } else {
    roots_.push_back(object);
  }
  // A root starts active. A child takes its parent's effective state, so one made under an
  // inactive parent is inactive too.
  object->active_in_hierarchy_ = parent == nullptr || parent->GetGameObject().active_in_hierarchy_;
  return *object;
}

// Copies one node and recurses into its children, without putting the result in any scene list.
// Component clones are only noted in attach, parents before children, and each copied object,
// transform and component is entered in copies beside its original for the remapping in
// Instantiate.
std::shared_ptr<GameObject> World::CloneNode(const GameObject& original, std::vector<PendingAttach>& attach,
                                             CloneMap& copies) {
  auto copy = std::make_shared<GameObject>(GameObject::PassKey{}, *this, original.GetName());
  copies.Add(original, copy);
  // Built inactive so that no notification runs before the whole copy exists.
  copy->active_in_hierarchy_ = false;
  copy->active_self_ = original.active_self_;
  copy->layer_ = original.layer_;
  copy->static_ = original.static_;
  std::shared_ptr<Transform> transform = original.transform_->CloneTransform();
  transform->game_object_ = copy.get();
  // Slot 0 of components_ belongs to the Transform, which is why the loops over other components
  // start at 1. The cloned Transform must replace the constructor's one both here and in
  // transform_.
  copy->components_.front() = transform;
  copies.Add(*original.transform_, transform);
  copy->transform_ = std::move(transform);
  for (std::size_t i = 1; i < original.components_.size(); ++i) {
    const Component& component = *original.components_[i];
    if (component.IsDestroyed()) {
      continue;
    }
    std::shared_ptr<Component> clone = component.Clone();
    if (!clone) {
      // Throwing here discards only copies that nothing in the scene refers to yet.
      throw std::invalid_argument("cannot clone \"" + original.GetName() + "\": its " +
                                  std::string(component.TypeName()) + " cannot be cloned");
    }
    copies.Add(component, clone);
    attach.push_back({copy.get(), std::move(clone)});
  }
  for (const auto& child : original.transform_->children_) {
    std::shared_ptr<GameObject> child_copy = CloneNode(*child, attach, copies);
    child_copy->transform_->parent_ = copy->transform_.get();
    copy->transform_->children_.push_back(std::move(child_copy));
  }
  return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, bool world_position_stays) {
  if (original.IsDestroyed()) {
    throw std::invalid_argument("cannot clone the destroyed object \"" + original.GetName() + "\"");
  }
  // A null parent is allowed and means the clone becomes a root; otherwise the parent must be
  // alive and in this world.
  if (parent != nullptr && (&parent->GetWorld() != this || parent->GetGameObject().IsDestroyed())) {
    throw std::invalid_argument("the parent of the clone of \"" + original.GetName() +
                                "\" is not in this scene");
  }
  // Components are attached only once every one of them could be cloned, so a
  // refused copy leaves nothing behind.
  std::vector<PendingAttach> attach;
  CloneMap copies;
  std::shared_ptr<GameObject> copy = CloneNode(original, attach, copies);
  for (const auto& [object, component] : attach) {
    object->Attach(component);
  }
  // Still inactive, so every clone points at its own parts before any Awake.
  for (const auto& [object, component] : attach) {
    component->RemapReferences(copies);
  }
  // Based on the source's name, so cloning "Box(Clone)" gives "Box(Clone)(Clone)".
  copy->SetName(original.GetName() + "(Clone)");
  // The copy starts out measured from the source's parent, which it is in no
  // list of, so the move below keeps what the source shows: its world
  // placement, or for rectangles the anchored positions of the tree.
  Transform& transform = *copy->transform_;
  transform.parent_ = original.transform_->parent_;
  // Without a parent the second argument is true whatever the caller passed: Instantiate(box,
  // nullptr, false) still keeps the world placement.
  transform.MoveUnder(parent, parent == nullptr || world_position_stays);
  // The copy has been held inactive since CloneNode. Its activity is settled only now that its
  // references, name and final parent are in place.
  copy->UpdateActivity();
  return *copy;
}

// A name without a slash is looked for in each root's subtree, in root order. With a slash, the
// first part must name an active root and the rest is resolved below it; the object found must be
// active as well.
GameObject* World::Find(std::string_view name_or_path) const noexcept {
  std::size_t slash = name_or_path.find('/');
  if (slash == std::string_view::npos) {
    GameObject* found = nullptr;
    for (const auto& root : roots_) {
      root->VisitSubtree(false, [&found, name_or_path](GameObject& object) {
        if (object.GetName() == name_or_path) {
          found = &object;
          return false;
        }
        return true;
      });
      if (found != nullptr) {
        return found;
      }
    }
    return nullptr;
  }
  std::string_view path = name_or_path;
  // front() is valid because a slash was found, so the text is not empty. "/Map/Door" becomes
  // "Map/Door", and the slash is searched again to get 3, which gives root "Map" and rest "Door".
  if (path.front() == '/') {
    path.remove_prefix(1);
    slash = path.find('/');
  }
  std::string_view root_name = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  for (const auto& root : roots_) {
    if (root->GetName() != root_name || !root->ActiveInHierarchy()) {
      continue;
    }
    // A miss goes on to the next root, because several roots may share one name.
    if (Transform* found = root->GetTransform().Find(rest);
        found && found->GetGameObject().ActiveInHierarchy()) {
      return &found->GetGameObject();
    }
  }
  return nullptr;
}

// Returns a snapshot of non-owning pointers: later changes to roots_ do not show in it, and it
// keeps no object alive.
std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> result;
  result.reserve(roots_.size());
  for (const auto& root : roots_) {
    result.push_back(root.get());
  }
  return result;
}

bool World::SendMessage(std::string_view object_name, std::string_view method, const std::string& argument) {
  GameObject* object = Find(object_name);
  return object != nullptr && object->SendMessage(method, argument);
}

void World::Destroy(GameObject& object) {
  // The pending flag keeps a repeated call from queuing the object twice. Objects of another world
  // are ignored.
  if (object.IsDestroyed() || object.destroy_pending_ || &object.GetWorld() != this) {
    return;
  }
  object.destroy_pending_ = true;
  pending_object_destroy_.push_back(MakeHandle(&object));
}

void World::Destroy(Component& component) {
  if (component.IsDestroyed() || component.destroy_pending_) {
    return;
  }
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    ReportError("A Transform is destroyed only with its object");
    return;
  }
  component.destroy_pending_ = true;
  pending_component_destroy_.push_back(MakeHandle(&component));
}

void World::DestroyImmediate(GameObject& object) {
  if (&object.GetWorld() == this) {
    DestroyObjectNow(object);
  }
}

void World::DestroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    ReportError("A Transform is destroyed only with its object");
    return;
  }
  DestroyComponentNow(component);
}

void World::DestroyComponentNow(Component& component) {
  // The destroying_ flag stops re-entry, since OnDisable or OnDestroy may ask to destroy the same
  // component again.
  if (component.IsDestroyed() || component.destroying_ || component.game_object_ == nullptr) {
    return;
  }
  component.destroying_ = true;
  // Holds the component past the erase below, which drops its owner's reference.
  std::shared_ptr<Component> keep = std::static_pointer_cast<Component>(component.shared_from_this());
  if (component.enable_delivered_) {
    // Cleared before delivery so that a nested teardown cannot send OnDisable a second time.
    component.enable_delivered_ = false;
    detail::Deliver(component, "OnDisable", [&component] { component.OnDisable(); });
  }
  routines_->StopAllStartedBy(component);
  if (component.awoken_) {
    detail::Deliver(component, "OnDestroy", [&component] { component.OnDestroy(); });
  }
  Unregister(component);
  component.MarkDestroyed();
  GameObject& owner = *component.game_object_;
  std::erase(owner.components_, keep);
  // Cleared only after both callbacks, so they can still reach their object.
  component.game_object_ = nullptr;
  component.receivers_.clear();
  graveyard_components_.push_back(std::move(keep));
}

// Works in passes over the whole subtree, so every OnDisable comes before the first OnDestroy. For
// parent P and child C the order is P and C disabled, then P and C destroyed. Links and component
// lists are cleared only after the last callback.
void World::DestroyObjectNow(GameObject& object) {
  if (object.IsDestroyed() || object.destroying_) {
    return;
  }
  // The subtree as it stands now, parents before children.
  std::vector<std::shared_ptr<GameObject>> subtree;
  auto collect = [&subtree](auto& self, GameObject& node) -> void {
    if (node.destroying_ || node.IsDestroyed()) {
      return;
    }
    node.destroying_ = true;
    subtree.push_back(std::static_pointer_cast<GameObject>(node.shared_from_this()));
    for (const auto& child : node.transform_->children_) {
      self(self, *child);
    }
  };
  collect(collect, object);

  for (const auto& node : subtree) {
    node->active_in_hierarchy_ = false;
    for (std::size_t i = 1; i < node->components_.size(); ++i) {
      // The loop uses an index and its own shared pointer because a callback may change
      // components_ or drop this component.
      std::shared_ptr<Component> component = node->components_[i];
      if (component->enable_delivered_) {
        component->enable_delivered_ = false;
        detail::Deliver(*component, "OnDisable", [&component] { component->OnDisable(); });
      }
    }
    routines_->StopAll(*node);
  }
  for (const auto& node : subtree) {
    for (std::size_t i = 1; i < node->components_.size(); ++i) {
      std::shared_ptr<Component> component = node->components_[i];
      if (component->awoken_ && !component->IsDestroyed()) {
        component->destroying_ = true;
        detail::Deliver(*component, "OnDestroy", [&component] { component->OnDestroy(); });
      }
    }
  }
  // Detach from whatever holds each node now: OnDestroy may have moved some.
  for (const auto& node : subtree) {
    Transform& transform = *node->transform_;
    // Cuts only links to survivors. Destroying A with child B takes A from its parent but leaves B
    // under A, whose child list is cleared below.
    if (transform.parent_ == nullptr || !transform.parent_->GetGameObject().destroying_) {
      transform.RemoveFromParent();
    }
  }
  for (const auto& node : subtree) {
    // OnDestroy ran after the first StopAll, so routines it started are stopped here.
    routines_->StopAll(*node);
    for (const auto& component : node->components_) {
      Unregister(*component);
      component->MarkDestroyed();
      component->game_object_ = nullptr;
      component->receivers_.clear();
      graveyard_components_.push_back(component);
    }
    node->components_.clear();
    node->transform_->children_.clear();
    node->transform_->parent_ = nullptr;
    node->MarkDestroyed();
    graveyard_objects_.push_back(node);
  }
}

void World::DestroyPending() {
  // Repeats until both queues are empty, because the callbacks run below may queue further
  // destruction.
  while (!pending_component_destroy_.empty() || !pending_object_destroy_.empty()) {
    // Taken out of the member before the walk: a callback that calls Destroy appends to the
    // member, which could invalidate iterators into it.
    auto components = std::move(pending_component_destroy_);
    pending_component_destroy_.clear();
    for (const auto& handle : components) {
      if (auto component = handle.Lock()) {
        DestroyComponentNow(*component);
      }
    }
    auto objects = std::move(pending_object_destroy_);
    pending_object_destroy_.clear();
    for (const auto& handle : objects) {
      if (auto object = handle.Lock()) {
        DestroyObjectNow(*object);
      }
    }
  }
}

}  // namespace engine
