#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lua_host/ui_item.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/framework/object_pool.hpp"

namespace Brem {

// Interface elements made from one template, recycled through a framework
// pool and driven by their script tables. Unusable after Destroy.
class UIItemPool {
 public:
  // Creates the framework pool NAME; throws as the object-pool manager does.
  UIItemPool(std::string name, engine::Handle<engine::GameObject> templ, std::int32_t capacity);

  engine::Handle<engine::GameObject> mTemplate;
  std::int32_t mPoolCapacity;
  engine::Handle<engine::Transform> Parent;

  // Throws scripting::LuaError when USERDATA is not a table.
  UIItem& ShowItem(const scripting::LuaValue& userdata);
  void Update();
  // An item that is not listed is left alone.
  void HideItem(UIItem& item);
  void HideAllItem();
  void Destroy();

  const std::vector<engine::Handle<UIItem>>& ActiveItems() const noexcept { return mActiveItems; }

 private:
  UIItem& MakeOrTake();
  void GiveBack(UIItem& item);

  std::string name_;
  framework::ObjectPool* mItemPool = nullptr;
  std::vector<engine::Handle<UIItem>> mActiveItems;
};

}  // namespace Brem
