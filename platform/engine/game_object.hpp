#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace engine {

class Transform;
class World;

// A scene object: a name, a transform placing it in the hierarchy, and the
// components it owns. Created and destroyed through its World; keep a
// Handle<GameObject> across frames, never the pointer.
class GameObject final : public Object {
  struct PassKey {
    explicit PassKey() = default;
  };

 public:
  // Use World::CreateGameObject.
  GameObject(PassKey, World& world, std::string name);
  ~GameObject() override;

  std::string_view TypeName() const noexcept override { return "GameObject"; }

  World& GetWorld() const noexcept { return *world_; }
  Transform& GetTransform() const noexcept { return *transform_; }

  // Adds a component and delivers Awake and OnEnable at once when the object
  // is active in the hierarchy (later, at its first activation, otherwise).
  // Adding a Transform type replaces the transform, keeping its placement and
  // hierarchy (a UI object turns its transform into a rectangle this way).
  template <class T, class... Args>
  requires std::is_base_of_v<Component, T> T& AddComponent(Args&&... args) {
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T& result = *component;
    Attach(std::move(component));
    return result;
  }
  // Attaches a component made elsewhere (a clone, a template); throws
  // std::invalid_argument when it already has an owner.
  void Attach(std::shared_ptr<Component> component);

  // The first component that is a T (a base type finds derived ones), or null.
  template <class T>
  T* GetComponent() const noexcept {
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get()); match && !component->IsDestroyed()) {
        return match;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> result;
    CollectOwn(result);
    return result;
  }
  // This object and its descendants, depth first in child order; inactive
  // objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    T* found = nullptr;
    VisitSubtree(include_inactive, [&found](const GameObject& object) {
      found = object.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> result;
    VisitSubtree(include_inactive, [&result](const GameObject& object) {
      object.CollectOwn(result);
      return true;
    });
    return result;
  }
  // This object and its ancestors, nearest first.
  template <class T>
  T* GetComponentInParent() const noexcept {
    for (const GameObject* object = this; object != nullptr; object = object->ParentObject()) {
      if (T* found = object->GetComponent<T>()) {
        return found;
      }
    }
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& Components() const noexcept { return components_; }

  bool ActiveSelf() const noexcept { return active_self_; }
  bool ActiveInHierarchy() const noexcept { return active_in_hierarchy_; }
  // Deactivating delivers OnDisable and stops the routines of this object and
  // of the descendants that become inactive.
  void SetActive(bool active);

  // Render layer 0..31 (see Layers); throws std::out_of_range otherwise.
  int GetLayer() const noexcept { return layer_; }
  void SetLayer(int layer);
  bool IsStatic() const noexcept { return static_; }
  void SetStatic(bool is_static) noexcept { static_ = is_static; }

  // Runs the first step at once. On an object that is not active in the
  // hierarchy the routine does not start: an error is reported and the handle
  // reads as not running.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  // Every routine on this object, whoever started it.
  void StopAllRoutines();

  // Calls the receiver named `method` on every component of this object that
  // has one, in component order; true when at least one was called. An
  // exception escaping a receiver is reported and the others still run.
  bool SendMessage(std::string_view method, const std::string& argument);

  // Deferred destruction at the end of the frame (World::Destroy).
  void Destroy();

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  GameObject* ParentObject() const noexcept;
  template <class T>
  void CollectOwn(std::vector<T*>& result) const {
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get()); match && !component->IsDestroyed()) {
        result.push_back(match);
      }
    }
  }
  // Pre-order; visit returns false to stop. A mutable object hands its
  // visitor mutable objects.
  template <class Visit>
  bool VisitSubtree(bool include_inactive, Visit&& visit) const {
    return VisitSubtreeOf(*this, include_inactive, visit);
  }
  template <class Visit>
  bool VisitSubtree(bool include_inactive, Visit&& visit) {
    return VisitSubtreeOf(*this, include_inactive, visit);
  }
  template <class Self, class Visit>
  static bool VisitSubtreeOf(Self& self, bool include_inactive, Visit& visit);
  void ReplaceTransform(std::shared_ptr<Transform> transform);
  // Delivers what the change of activity or enabled state calls for.
  void ReconcileComponents();
  void UpdateActivity();

  World* world_;
  std::shared_ptr<Transform> transform_;
  std::vector<std::shared_ptr<Component>> components_;  // the transform first
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool static_ = false;
  bool destroying_ = false;
  bool destroy_pending_ = false;
  int layer_ = 0;
};

}  // namespace engine

#include "platform/engine/transform.hpp"  // IWYU pragma: export

namespace engine {

template <class Self, class Visit>
bool GameObject::VisitSubtreeOf(Self& self, bool include_inactive, Visit& visit) {
  if (!include_inactive && !self.active_in_hierarchy_) {
    return true;
  }
  if (!visit(self)) {
    return false;
  }
  for (int i = 0; i < self.transform_->ChildCount(); ++i) {
    Self& child = self.transform_->GetChild(i).GetGameObject();
    if (!VisitSubtreeOf(child, include_inactive, visit)) {
      return false;
    }
  }
  return true;
}

}  // namespace engine
