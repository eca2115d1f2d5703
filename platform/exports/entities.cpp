// Framework.EntityLogic, the show events and Framework.EntityComponent. The
// manager owns its groups, so scripts reach those by name; scripts name a
// logic type by its registered component type.

#include <algorithm>
#include <any>
#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using framework::EntityComponent;
using framework::EntityLogic;
using framework::EntityLogicType;
using framework::ShowEntityFailureEventArgs;
using framework::ShowEntitySuccessEventArgs;

void RegisterEntityLogic() {
  ComponentClass<EntityLogic>("Framework.EntityLogic")
      .Base<engine::Component>()
      .Property("Id", &EntityLogic::Id)
      .Property("Name", &EntityLogic::Name, &EntityLogic::SetName)
      .Property("EntityAssetName", &EntityLogic::EntityAssetName)
      .Property("EntityGroupName", &EntityLogic::EntityGroupName)
      .Property("EntityLogicTypeName", &EntityLogic::EntityLogicTypeName)
      .Property("Available", &EntityLogic::Available)
      .Property("Visible", &EntityLogic::Visible, &EntityLogic::SetVisible)
      .Property("CachedTransform", &EntityLogic::CachedTransform)
      .Property("CachedGameObject", &EntityLogic::CachedGameObject)
      .Property("ParentEntity", &EntityLogic::ParentEntity);
  engine::ComponentTypes::Describe<EntityLogic>("Framework.EntityLogic").Base<engine::Component>();
}

void RegisterShowEvents() {
  scripting::Class<ShowEntitySuccessEventArgs>("Framework.ShowEntitySuccessEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", ShowEntitySuccessEventArgs::EventId())
      .Property("Id", &ShowEntitySuccessEventArgs::Id)
      .Property("EntityId", [](const ShowEntitySuccessEventArgs& e) { return e.EntityId; })
      .Property("EntityLogicTypeName",
                [](const ShowEntitySuccessEventArgs& e) { return e.EntityLogicTypeName; })
      .Property("EntityAssetName", [](const ShowEntitySuccessEventArgs& e) { return e.EntityAssetName; })
      .Property("EntityGroupName", [](const ShowEntitySuccessEventArgs& e) { return e.EntityGroupName; })
      .Property("Duration", [](const ShowEntitySuccessEventArgs& e) { return e.Duration; })
      .Property("Entity", [](const ShowEntitySuccessEventArgs& e) { return e.Entity.Get(); })
      .Property("UserData", [](const ShowEntitySuccessEventArgs& e) { return e.UserData; });
  scripting::Class<ShowEntityFailureEventArgs>("Framework.ShowEntityFailureEventArgs")
      .Base<framework::GameEventArgs>()
      .Constant("EventId", ShowEntityFailureEventArgs::EventId())
      .Property("Id", &ShowEntityFailureEventArgs::Id)
      .Property("EntityId", [](const ShowEntityFailureEventArgs& e) { return e.EntityId; })
      .Property("EntityLogicTypeName",
                [](const ShowEntityFailureEventArgs& e) { return e.EntityLogicTypeName; })
      .Property("EntityAssetName", [](const ShowEntityFailureEventArgs& e) { return e.EntityAssetName; })
      .Property("EntityGroupName", [](const ShowEntityFailureEventArgs& e) { return e.EntityGroupName; })
      .Property("ErrorMessage", [](const ShowEntityFailureEventArgs& e) { return e.ErrorMessage; })
      .Property("UserData", [](const ShowEntityFailureEventArgs& e) { return e.UserData; });
}

void RegisterEntityManager() {
  ComponentClass<EntityComponent>("Framework.EntityComponent")
      .Base<framework::FrameworkComponent>()
      .Method(
          "AddEntityGroup",
          [](EntityComponent& entities, const std::string& name, int instance_capacity,
             float instance_expire_time) {
            return entities.AddEntityGroup(name, static_cast<std::size_t>(std::max(instance_capacity, 0)),
                                           instance_expire_time);
          },
          scripting::Defaults(16, 60.0f))
      .Method("HasEntityGroup", [](const EntityComponent& entities,
                                   const std::string& name) { return entities.HasEntityGroup(name); })
      .Property("EntityGroupCount", &EntityComponent::EntityGroupCount)
      .Method("GetEntityCount",
              [](const EntityComponent& entities, const std::string& group_name) {
                const framework::EntityGroup* group = entities.GetEntityGroup(group_name);
                return group != nullptr ? static_cast<int>(group->EntityCount()) : 0;
              })
      .Method(
          "ShowEntity",
          [](EntityComponent& entities, int entity_id, const std::string& logic_type_name,
             std::string asset_name, const std::string& group_name, int priority, std::any user_data) {
            entities.ShowEntity(entity_id, EntityLogicType::Registered(logic_type_name),
                                std::move(asset_name), group_name, priority, std::move(user_data));
          },
          scripting::Defaults(0, std::any()))
      .Method("IsLoadingEntity", &EntityComponent::IsLoadingEntity)
      .Method("HasEntity", &EntityComponent::HasEntity)
      .Method("GetEntity", &EntityComponent::GetEntity)
      .Method(
          "HideEntity",
          [](EntityComponent& entities, int entity_id, std::any user_data) {
            return entities.HideEntity(entity_id, std::move(user_data));
          },
          scripting::Defaults(std::any()))
      .Method("HideAllLoadedEntities", &EntityComponent::HideAllLoadedEntities,
              scripting::Defaults(std::any()))
      .Method("HideAllLoadingEntities", &EntityComponent::HideAllLoadingEntities)
      .Method("GetParentEntity", &EntityComponent::GetParentEntity)
      .Method(
          "AttachEntity",
          [](EntityComponent& entities, int child_id, int parent_id, const std::string& parent_transform_path,
             std::any user_data) {
            entities.AttachEntity(child_id, parent_id, parent_transform_path, std::move(user_data));
          },
          scripting::Defaults(std::string(), std::any()))
      .Method("DetachEntity", &EntityComponent::DetachEntity, scripting::Defaults(std::any()))
      .Method("DetachChildEntities", &EntityComponent::DetachChildEntities, scripting::Defaults(std::any()));
}

}  // namespace

void RegisterEntities() {
  RegisterEntityLogic();
  RegisterShowEvents();
  RegisterEntityManager();
}

}  // namespace exports
