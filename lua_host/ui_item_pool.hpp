#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lua_host/ui_item.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/framework/object_pool.hpp"

namespace Brem {

// Interface elements made from one template, recycled through a framework
// pool and driven by their script tables. Unusable after Destroy, or once
// its framework pool is gone (destroyed by name, or with the framework).
// Dropped without Destroy, it leaves the framework pool and its elements in
// place, so the name stays taken.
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
  // The framework pool's name while the pool lives.
  std::optional<std::string> ItemPoolName() const;

 private:
  // The framework pool while it still exists; null after Destroy or once the
  // manager dropped it, even when a new pool took its name and its address.
  framework::ObjectPool* LivePool() const noexcept;
  UIItem& MakeOrTake();
  void GiveBack(UIItem& item);
  // Elements whose scene object was destroyed elsewhere leave the list and the pool.
  void DropDeadElements();

  std::string name_;
  // The framework pool's serial; 0, which no pool has, after Destroy.
  std::uint64_t item_pool_serial_ = 0;
  std::vector<engine::Handle<UIItem>> mActiveItems;
};

}  // namespace Brem
