/*
 * The base handling of an entity's notifications: init caches its object, show and hide switch
 * that object on and off, attach and detach move it between a parent's transform and its group's.
 * The available flag gates SetVisible, so a visibility request takes effect only between OnShow
 * and OnHide, which set both flags themselves.
 */
#include "platform/framework/entity_logic.hpp"

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

const std::string& EntityLogic::Name() const {
  return GetGameObject().GetName();
}

void EntityLogic::SetName(const std::string& name) {
  GetGameObject().SetName(name);
}

void EntityLogic::SetVisible(bool visible) {
  if (!available_) {
    // Name() reads the scene object, so the warning falls back to the asset name when there is
    // none.
    Log::Warning(
        Format("Entity '{0}' is not available.", FindGameObject() != nullptr ? Name() : asset_name_));
    return;
  }
  if (visible == visible_) {
    return;
  }
  // Stored before the switch, so an override of InternalSetVisible already reads the new state
  // from Visible().
  visible_ = visible;
  InternalSetVisible(visible);
}

std::vector<EntityLogic*> EntityLogic::ChildEntities() const {
  std::vector<EntityLogic*> children;
  for (const auto& child : children_) {
    if (EntityLogic* live = child.Get()) {
      children.push_back(live);
    }
  }
  return children;
}

void EntityLogic::OnInit(const std::any& /*user_data*/) {
  cached_object_ = engine::MakeHandle(&GetGameObject());
  cached_transform_ = engine::MakeHandle(&GetTransform());
}

void EntityLogic::OnShow(const std::any& /*user_data*/) {
  available_ = true;
  visible_ = true;
  InternalSetVisible(true);
}

void EntityLogic::OnHide(bool /*is_shutdown*/, const std::any& /*user_data*/) {
  available_ = false;
  visible_ = false;
  InternalSetVisible(false);
}

void EntityLogic::OnAttached(EntityLogic& /*child*/, engine::Transform& /*parent_transform*/,
                             const std::any& /*user_data*/) {}

void EntityLogic::OnDetached(EntityLogic& /*child*/, const std::any& /*user_data*/) {}

void EntityLogic::OnAttachTo(EntityLogic& /*parent*/, engine::Transform& parent_transform,
                             const std::any& /*user_data*/) {
  GetTransform().SetParent(&parent_transform, false);
}

void EntityLogic::OnDetachFrom(EntityLogic& /*parent*/, const std::any& /*user_data*/) {
  // Once the group's object was destroyed the handle yields null, and null is passed as the new
  // parent.
  GetTransform().SetParent(group_transform_.Get(), false);
}

void EntityLogic::OnRecycle() {
  id_ = 0;
}

void EntityLogic::InternalSetVisible(bool visible) {
  GetGameObject().SetActive(visible);
}

}  // namespace framework
