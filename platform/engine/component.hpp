#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/routine.hpp"

namespace engine {

class CloneMap;
class GameObject;
class Transform;
class World;

// Behaviour that lives on a scene object. The world delivers the notifications
// below in the order documented in docs/engine.md:
//   Awake        once, when the object is first active in the hierarchy
//   OnEnable     each time the component becomes enabled on an active object
//   Start        once, at the start of the first frame in which it is enabled
//   Update, LateUpdate   every frame while enabled, after Start
//   OnDisable    each time it stops being enabled on an active object
//   OnDestroy    once, when it is destroyed after Awake
//   OnApplicationFocus / OnApplicationPause / OnApplicationQuit
// An exception escaping a notification is reported as an error and the frame
// goes on.
class Component : public Object {
 public:
  Component();
  ~Component() override;

  std::string_view TypeName() const noexcept override { return "Component"; }

  // The owning object. Throws std::logic_error for a component that is on
  // none (not yet attached, or destroyed).
  GameObject& GetGameObject() const;
  GameObject* FindGameObject() const noexcept { return game_object_; }
  Transform& GetTransform() const;
  World& GetWorld() const;

  bool IsEnabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const noexcept;

  // Routines started here run on the owning object and stop with it; they
  // also stop with this component's destruction and through StopAllRoutines
  // of this component (which leaves routines other components started alone).
  // Disabling the component does not stop them.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& routine);
  void StopAllRoutines();

  // Named messages (GameObject::SendMessage, World::SendMessage) reach the
  // receivers that components register here; a second receiver under the same
  // name replaces the first.
  using MessageReceiver = std::function<void(const std::string& argument)>;
  void AddMessageReceiver(std::string method, MessageReceiver receiver);
  void RemoveMessageReceiver(std::string_view method);
  const MessageReceiver* FindMessageReceiver(std::string_view method) const noexcept;

  // A copy for a cloned hierarchy, not yet attached; null when the type cannot
  // be cloned (World::Instantiate then refuses the clone). Derive from
  // Cloneable<Self> to get it from the copy constructor.
  virtual std::shared_ptr<Component> Clone() const { return nullptr; }

 protected:
  // Called on a clone once the whole copy exists, before its Awake: points
  // the references it holds to objects or components of the copied tree at
  // their counterparts in the copy (CloneMap::Remap). Every component that
  // holds such references overrides it and calls its base's.
  virtual void RemapReferences(const CloneMap& /*copies*/) {}

  // Copies the settings (name, enabled flag) but neither the owner, the life
  // state nor the message receivers (they are bound to the original).
  Component(const Component& other);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*has_focus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* game_object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_delivered_ = false;  // OnEnable seen, OnDisable not yet
  bool destroy_pending_ = false;
  bool destroying_ = false;
  std::size_t update_slot_ = 0;  // place in the world's update list
  std::vector<std::pair<std::string, MessageReceiver>> receivers_;
};

// Gives Derived a Clone made by its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
 public:
  using Base::Base;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }

 protected:
  Cloneable(const Cloneable&) = default;
};

}  // namespace engine
