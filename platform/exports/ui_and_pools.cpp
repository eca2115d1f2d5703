// Framework.UIComponent, Framework.UIFormLogic, Framework.UIGroupHelper and
// Framework.ObjectPoolComponent. The managers own their groups and pools, so
// scripts reach those by name rather than holding them.

#include <any>
#include <string>

#include "platform/engine/component_types.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/ui_component.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using framework::ObjectPool;
using framework::ObjectPoolComponent;
using framework::UIComponent;
using framework::UIFormLogic;

// Lets scripts open and close interface forms, arrange their groups and inspect object pools.
// Forms are registered as components, and the UI manager's members take a form directly or by
// serial number. Groups and pools are looked up by name inside each wrapper, used for the length
// of that call and reduced to a number or a bool, so no raw pointer to them gets into a script. A
// name that is not found gives 0 or false in these wrappers instead of an error.
void RegisterForms() {
  ComponentClass<UIFormLogic>("Framework.UIFormLogic")
      .Base<engine::Component>()
      .Property("SerialId", &UIFormLogic::SerialId)
      .Property("UIFormAssetName", &UIFormLogic::UIFormAssetName)
      .Property("UIGroupName", &UIFormLogic::UIGroupName)
      .Property("DepthInUIGroup", &UIFormLogic::DepthInUIGroup)
      .Property("PauseCoveredUIForm", &UIFormLogic::PauseCoveredUIForm)
      .Property("Available", &UIFormLogic::Available)
      .Property("Visible", &UIFormLogic::Visible, &UIFormLogic::SetVisible);
  // Depth has no setter here; a script changes the depth of a group by name, with SetUIGroupDepth
  // on the manager.
  ComponentClass<framework::UIGroupHelper>("Framework.UIGroupHelper")
      .Base<engine::Component>()
      .Property("Depth", &framework::UIGroupHelper::Depth);
  // Both component classes are also described to the engine's ComponentTypes, with the same names
  // and base as in the script registration above, so a change of name or base has to be made in
  // both places.
  engine::ComponentTypes::Describe<UIFormLogic>("Framework.UIFormLogic").Base<engine::Component>();
  engine::ComponentTypes::Describe<framework::UIGroupHelper>("Framework.UIGroupHelper").Base<engine::Component>();
}

void RegisterUIManager() {
  // CloseUIForm has two overloads, one taking the serial number and one the form itself. User data
  // can be left out in both and is then an empty std::any. OpenUIForm has defaults for its last
  // three parameters: 0, false and an empty std::any.
  ComponentClass<UIComponent>("Framework.UIComponent")
      .Base<framework::FrameworkComponent>()
      .Method("AddUIGroup", &UIComponent::AddUIGroup, scripting::Defaults(0))
      .Method("HasUIGroup", [](const UIComponent& ui, const std::string& name) { return ui.HasUIGroup(name); })
      .Method("GetUIGroupDepth",
              [](const UIComponent& ui, const std::string& name) {
                // A missing group reads as 0, just like a group whose depth is 0; a script that
                // has to tell them apart asks HasUIGroup.
                const framework::UIGroup* group = ui.GetUIGroup(name);
                return group != nullptr ? group->Depth() : 0;
              })
      .Method("SetUIGroupDepth",
              [](const UIComponent& ui, const std::string& name, int depth) {
                // The manager can be const here because the change is made through the group
                // pointer it returns.
                framework::UIGroup* group = ui.GetUIGroup(name);
                if (group != nullptr) {
                  group->SetDepth(depth);
                }
                // Tells the script whether the name was found; false means that no depth was
                // changed.
                return group != nullptr;
              })
      .Method("GetUIFormCount",
              [](const UIComponent& ui, const std::string& name) {
                // Gives 0 for an unknown group as well as for one without forms.
                const framework::UIGroup* group = ui.GetUIGroup(name);
                return group != nullptr ? static_cast<int>(group->UIFormCount()) : 0;
              })
      .Property("UIGroupCount", &UIComponent::UIGroupCount)
      .Method("OpenUIForm", &UIComponent::OpenUIForm, scripting::Defaults(0, false, std::any()))
      .Method("IsLoadingUIForm", &UIComponent::IsLoadingUIForm)
      .Method("HasUIForm", &UIComponent::HasUIForm)
      .Method("GetUIForm", &UIComponent::GetUIForm)
      .Method("CloseUIForm", [](UIComponent& ui, int serial_id,
                                std::any user_data) { return ui.CloseUIForm(serial_id, std::move(user_data)); },
              scripting::Defaults(std::any()))
      .Method("CloseUIForm", [](UIComponent& ui, UIFormLogic& form,
                                std::any user_data) { return ui.CloseUIForm(form, std::move(user_data)); },
              scripting::Defaults(std::any()))
      .Method("RefocusUIForm", &UIComponent::RefocusUIForm, scripting::Defaults(std::any()))
      .Method("CloseAllLoadedUIForms", &UIComponent::CloseAllLoadedUIForms, scripting::Defaults(std::any()))
      .Method("CloseAllLoadingUIForms", &UIComponent::CloseAllLoadingUIForms);
}

// Counts of a pool by name, 0 for a pool that is not there.
template <std::size_t (ObjectPool::*Count)() const noexcept>
int PoolCount(const ObjectPoolComponent& pools, const std::string& name) {
  // The counter is a template argument, so each instantiation is an ordinary function of a manager
  // and a name and can be registered directly. A counter used here has to be const and noexcept to
  // match the parameter type.
  const ObjectPool* pool = pools.GetObjectPool(name);
  return pool != nullptr ? static_cast<int>((pool->*Count)()) : 0;
}

// The Count property belongs to the manager, whereas GetObjectCount calls Count on the named pool.
// The three pool counters cannot tell a missing pool from one that counts 0; HasObjectPool can.
void RegisterObjectPools() {
  ComponentClass<ObjectPoolComponent>("Framework.ObjectPoolComponent")
      .Base<framework::FrameworkComponent>()
      .Property("Count", &ObjectPoolComponent::Count)
      .Method("HasObjectPool",
              [](const ObjectPoolComponent& pools, const std::string& name) { return pools.HasObjectPool(name); })
      .Method("DestroyObjectPool",
              [](ObjectPoolComponent& pools, const std::string& name) { return pools.DestroyObjectPool(name); })
      .Method("GetObjectCount", &PoolCount<&ObjectPool::Count>)
      .Method("GetUsedObjectCount", &PoolCount<&ObjectPool::UsedCount>)
      .Method("GetUnusedObjectCount", &PoolCount<&ObjectPool::UnusedCount>)
      .Method("Release", &ObjectPoolComponent::Release)
      .Method("ReleaseAllUnused", &ObjectPoolComponent::ReleaseAllUnused);
}

}  // namespace

void RegisterUIAndObjectPools() {
  RegisterForms();
  RegisterUIManager();
  RegisterObjectPools();
}

}  // namespace exports
