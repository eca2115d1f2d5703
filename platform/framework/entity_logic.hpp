#pragma once

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"

namespace framework {

// The behaviour of an entity, on the root of the entity's instance. The
// entity manager drives it through the notifications below; each does the
// framework's own handling in the base, so a logic that overrides one calls
// the base first (or last, where it wants to run before the framework).
class EntityLogic : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "EntityLogic"; }

  // The entity's id, given to its show (0 once recycled).
  int Id() const noexcept { return id_; }
  // Its scene object's name.
  const std::string& Name() const;
  void SetName(const std::string& name);
  const std::string& EntityAssetName() const noexcept { return asset_name_; }
  const std::string& EntityGroupName() const noexcept { return group_name_; }
  // The name of the logic type it was made by.
  const std::string& EntityLogicTypeName() const noexcept { return logic_type_name_; }
  // Shown (between the show and the hide notifications).
  bool Available() const noexcept { return available_; }
  // The framework's visibility switch; an unavailable entity keeps its
  // state (a warning is logged).
  bool Visible() const noexcept { return visible_; }
  void SetVisible(bool visible);
  // Cached at init; null before it.
  engine::Transform* CachedTransform() const noexcept { return cached_transform_.Get(); }
  engine::GameObject* CachedGameObject() const noexcept { return cached_object_.Get(); }
  // The entity this one is attached to, or null; the ones attached to it.
  EntityLogic* ParentEntity() const noexcept { return parent_.Get(); }
  std::vector<EntityLogic*> ChildEntities() const;

 protected:
  friend class EntityComponent;

  // Once per instance, before its first show: caches the transform and object.
  virtual void OnInit(const std::any& user_data);
  // Available and visible.
  virtual void OnShow(const std::any& user_data);
  // Unavailable and invisible.
  virtual void OnHide(bool is_shutdown, const std::any& user_data);
  // CHILD was attached to this entity, under PARENT_TRANSFORM.
  virtual void OnAttached(EntityLogic& child, engine::Transform& parent_transform, const std::any& user_data);
  virtual void OnDetached(EntityLogic& child, const std::any& user_data);
  // This entity was attached to PARENT: the base moves its object under
  // PARENT_TRANSFORM.
  virtual void OnAttachTo(EntityLogic& parent, engine::Transform& parent_transform,
                          const std::any& user_data);
  // The base moves its object back under its group's object.
  virtual void OnDetachFrom(EntityLogic& parent, const std::any& user_data);
  virtual void OnUpdate(float /*elapse_seconds*/, float /*real_elapse_seconds*/) {}
  // Going back to its group's pool: the base forgets the id.
  virtual void OnRecycle();
  // The visibility switch's effect: activates or deactivates the object.
  virtual void InternalSetVisible(bool visible);

 private:
  int id_ = 0;
  std::string asset_name_;
  std::string group_name_;
  std::string logic_type_name_;
  bool available_ = false;
  bool visible_ = false;
  bool hiding_ = false;  // its children are being hidden, it is not yet
  engine::Handle<engine::Transform> cached_transform_;
  engine::Handle<engine::GameObject> cached_object_;
  engine::Handle<engine::Transform> group_transform_;
  engine::Handle<EntityLogic> parent_;
  std::vector<engine::Handle<EntityLogic>> children_;
};

}  // namespace framework
