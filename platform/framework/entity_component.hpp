#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/entity_events.hpp"
#include "platform/framework/entity_group.hpp"
#include "platform/framework/entity_logic.hpp"
#include "platform/framework/entity_settings.hpp"
#include "platform/framework/framework_component.hpp"

namespace framework {

class ObjectPool;

// How an entity's logic is made. NAME tells logics apart: a hidden instance
// serves a later show of the same asset with the same logic name, in the same
// call. CREATE adds the logic to the root of a new instance.
struct EntityLogicType {
  std::string name;
  std::function<EntityLogic&(engine::GameObject& instance)> create;

  // The native component type T, added under NAME.
  template <class T>
  static EntityLogicType Of(std::string name) {
    return {std::move(name),
            [](engine::GameObject& instance) -> EntityLogic& { return instance.AddComponent<T>(); }};
  }
  // A component type registered with engine::ComponentTypes under
  // COMPONENT_TYPE_NAME that derives from EntityLogic. Throws
  // std::invalid_argument for an unknown type, one that cannot be created,
  // or one that is no entity logic.
  static EntityLogicType Registered(std::string_view component_type_name);
};

// The entity manager. Each group has an object under the manager's own
// ("Entity Group - <name>"), parent of its entities' instances, and an
// instance pool on the object-pool manager ("Entity Instance Pool - <name>").
// A show makes an instance of the asset's template, loaded through the
// resource manager's asynchronous loading, named after the asset (the last
// part of its name, without extension); a hidden instance goes back to its
// group's pool and serves the next show of the same asset and logic type, in
// the same call (the notifications run before ShowEntity returns).
//
// Notification order (docs/framework.md):
//   show:   OnInit (new instances only), OnShow, then the success event
//           (none for an entity that hid itself in its OnShow; an error
//           escaping OnShow hides the entity and fires the failure event);
//   attach: the child's OnAttachTo, then the parent's OnAttached;
//   detach: the child's OnDetachFrom, then the parent's OnDetached;
//   hide:   the entity's children are hidden first (each, in attach order,
//           hidden the same way, which detaches it); then the entity is
//           detached from its parent, if any; then OnHide, OnRecycle, and
//           the instance goes back to the pool;
//   update: OnUpdate to every shown entity, once per frame, in show order.
// Main thread only.
class EntityComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "EntityComponent"; }
  static constexpr std::string_view kInstancePoolPrefix = "Entity Instance Pool - ";

  // The groups of the settings are added; a group already present keeps its
  // pool settings.
  void ApplySettings(const EntitySettings& settings);
  // False, adding nothing, for an empty name or one already present. Throws
  // std::invalid_argument for a negative or NaN expiry.
  bool AddEntityGroup(std::string name, std::size_t instance_capacity = 16,
                      float instance_expire_time = 60.0f);
  bool HasEntityGroup(std::string_view name) const noexcept { return GetEntityGroup(name) != nullptr; }
  EntityGroup* GetEntityGroup(std::string_view name) const noexcept;
  std::vector<EntityGroup*> GetAllEntityGroups() const;
  std::size_t EntityGroupCount() const noexcept { return groups_.size(); }

  // Throws std::invalid_argument (naming the cause) for an empty asset name,
  // a logic type without a maker, an unknown group, or an id already shown
  // or loading. A template that cannot be loaded or made into an instance,
  // or an entity whose OnShow raises, fires the failure event (and logs an
  // error).
  void ShowEntity(int entity_id, const EntityLogicType& logic_type, std::string asset_name,
                  std::string_view group_name, int priority = 0, std::any user_data = {});
  bool IsLoadingEntity(int entity_id) const noexcept;
  bool HasEntity(int entity_id) const noexcept { return GetEntity(entity_id) != nullptr; }
  // The shown entity of that id, or null.
  EntityLogic* GetEntity(int entity_id) const noexcept;
  std::vector<EntityLogic*> GetAllLoadedEntities() const;
  std::vector<int> GetAllLoadingEntityIds() const;
  // An id still loading is dropped: its loaded template makes no instance.
  // False for an id neither loading nor shown.
  bool HideEntity(int entity_id, std::any user_data = {});
  bool HideEntity(EntityLogic& entity, std::any user_data = {});
  void HideAllLoadedEntities(std::any user_data = {});
  void HideAllLoadingEntities();

  // Null for an id not shown or not attached.
  EntityLogic* GetParentEntity(int child_id) const noexcept;
  std::vector<EntityLogic*> GetChildEntities(int parent_id) const;
  // Moves the child's object under the parent's transform, or under the
  // descendant of it at PARENT_TRANSFORM_PATH ("Body/Hand"); a child
  // attached elsewhere is detached first. Throws std::invalid_argument,
  // changing nothing, for an id not shown, an entity attached to itself or
  // to one of its own descendants, or a path the parent does not have.
  void AttachEntity(int child_id, int parent_id, std::string_view parent_transform_path = {},
                    std::any user_data = {});
  // Moves the child's object back under its group's object. False for an id
  // not shown or not attached.
  bool DetachEntity(int child_id, std::any user_data = {});
  void DetachChildEntities(int parent_id, std::any user_data = {});

 protected:
  void Update() override;
  void OnShutdown() override;

 private:
  struct Loading {
    int serial = 0;  // a hidden and re-shown id is a new request
    int entity_id = 0;
    std::string logic_type_name;
    std::function<EntityLogic&(engine::GameObject&)> create;
    std::string asset_name;
    std::string group_name;
    std::any user_data;
  };
  // Made at first use: the object-pool manager registers when the boot root
  // activates. Throws std::logic_error when there is none.
  ObjectPool& InstancePool(const EntityGroup& group);
  // Pool entries whose objects were destroyed (a shown entity's included)
  // are dropped, so the pools' counts are of live instances.
  void DropDeadInstances();
  EntityGroup* GroupOf(const EntityLogic& entity) const noexcept;
  void OnTemplateLoaded(int serial, const std::shared_ptr<engine::Object>& asset, float duration);
  void OnTemplateFailed(int serial, const std::string& message);
  EntityLogic* MakeInstance(const Loading& loading, const std::shared_ptr<engine::Object>& asset,
                            EntityGroup& group, std::string& error);
  void Show(EntityLogic& entity, const Loading& request, EntityGroup& group, bool is_new, float duration);
  void Hide(EntityLogic& entity, bool is_shutdown, const std::any& user_data);
  void Detach(EntityLogic& child, const std::any& user_data);
  void Fail(const Loading& request, const std::string& message);

  std::vector<std::unique_ptr<EntityGroup>> groups_;
  std::vector<Loading> loading_;
  int serial_ = 0;
};

}  // namespace framework
