#include "lua_host/ui_item_pool.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {
framework::ObjectPoolComponent& Pools() {
  auto* pools = framework::GameEntry::GetComponent<framework::ObjectPoolComponent>();
  if (pools == nullptr) {
    throw std::logic_error("UIItemPool: there is no object-pool manager");
  }
  return *pools;
}
}  // namespace

UIItemPool::UIItemPool(std::string name, engine::Handle<engine::GameObject> templ, std::int32_t capacity)
    : mTemplate(std::move(templ)), mPoolCapacity(capacity), name_(std::move(name)) {
  item_pool_serial_ =
      Pools().CreateSingleSpawnObjectPool(name_, static_cast<std::size_t>(std::max(capacity, 0))).Serial();
}

framework::ObjectPool* UIItemPool::LivePool() const noexcept {
  const auto* pools = framework::GameEntry::GetComponent<framework::ObjectPoolComponent>();
  framework::ObjectPool* named = pools != nullptr ? pools->GetObjectPool(name_) : nullptr;
  return named != nullptr && named->Serial() == item_pool_serial_ ? named : nullptr;
}

std::optional<std::string> UIItemPool::ItemPoolName() const {
  if (LivePool() == nullptr) {
    return std::nullopt;
  }
  return name_;
}

void UIItemPool::DropDeadElements() {
  std::erase_if(mActiveItems, [](const engine::Handle<UIItem>& handle) { return handle.Get() == nullptr; });
  if (framework::ObjectPool* pool = LivePool()) {
    pool->ReleaseWhere([](const framework::ObjectBase& object) {
      const auto* held = std::any_cast<engine::Handle<UIItem>>(&object.Target());
      return held != nullptr && held->Get() == nullptr;
    });
  }
}

UIItem& UIItemPool::MakeOrTake() {
  framework::ObjectPool* pool = LivePool();
  if (pool == nullptr) {
    throw std::logic_error("UIItemPool: the pool '" + name_ + "' is destroyed");
  }
  DropDeadElements();
  if (framework::ObjectBase* spawned = pool->Spawn("UIItem")) {
    const auto* held = std::any_cast<engine::Handle<UIItem>>(&spawned->Target());
    if (held == nullptr || held->Get() == nullptr) {
      pool->Unspawn(*spawned);
      throw scripting::LuaError("UIItemPool: a pooled object's target is not a UIItem");
    }
    return *held->Get();
  }
  engine::GameObject* templ = mTemplate.Get();
  if (templ == nullptr) {
    throw std::logic_error("UIItemPool: the template is missing");
  }
  engine::GameObject& object = templ->GetWorld().Instantiate(*templ);
  if (engine::Transform* parent = Parent.Get()) {
    Tools::SetParent(object.GetTransform(), parent, false, false, false);
  }
  UIItem* item = object.GetComponent<UIItem>();
  if (item == nullptr) {
    item = &object.AddComponent<UIItem>();
  }
  pool->Register(UIItemObject::Create(*item), true);
  return *item;
}

UIItem& UIItemPool::ShowItem(const scripting::LuaValue& userdata) {
  UIItem& item = MakeOrTake();
  mActiveItems.push_back(engine::MakeHandle(&item));
  item.Init(userdata);
  return item;
}

void UIItemPool::GiveBack(UIItem& item) {
  framework::ObjectPool* pool = LivePool();
  if (pool == nullptr) {
    // No pool to keep it (destroyed from a callback, say): it goes, as the pool's elements do.
    if (auto* object = item.FindGameObject()) {
      engine::Destroy(*object);
    }
    return;
  }
  if (framework::ObjectBase* object = pool->Find(engine::MakeHandle(&item))) {
    pool->Unspawn(*object);
  }
}

void UIItemPool::Update() {
  DropDeadElements();
  // Callbacks may hide or show items: walk a snapshot, skipping elements no
  // longer listed or shown again since.
  std::vector<std::pair<engine::Handle<UIItem>, std::uint64_t>> snapshot;
  for (const auto& handle : mActiveItems) {
    if (const UIItem* item = handle.Get()) {
      snapshot.emplace_back(handle, item->ShowCount());
    }
  }
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    UIItem* item = it->first.Get();
    if (item == nullptr || item->ShowCount() != it->second ||
        std::find(mActiveItems.begin(), mActiveItems.end(), it->first) == mActiveItems.end()) {
      continue;
    }
    // Finished counts only for the table refreshed, not for one that took
    // the element inside the refresh.
    if (item->Refresh() && item->ShowCount() == it->second) {
      HideItem(*item);
    }
  }
}

void UIItemPool::HideItem(UIItem& item) {
  const auto handle = engine::MakeHandle(&item);
  const auto listed = std::find(mActiveItems.begin(), mActiveItems.end(), handle);
  if (listed == mActiveItems.end()) {
    return;
  }
  mActiveItems.erase(listed);
  item.Reset();
  GiveBack(item);
}

void UIItemPool::HideAllItem() {
  // Taken out first, so callbacks see an empty list and items they show stay.
  const auto taken = std::exchange(mActiveItems, {});
  for (const auto& handle : taken) {
    if (UIItem* item = handle.Get()) {
      item->Reset();
      GiveBack(*item);
    }
  }
}

void UIItemPool::Destroy() {
  mTemplate = nullptr;
  mPoolCapacity = 1;
  for (const auto& handle : std::exchange(mActiveItems, {})) {
    if (UIItem* item = handle.Get()) {
      // No reset, but no more "OnCo" steps on an element about to go.
      item->StopAllRoutines();
      GiveBack(*item);
    }
  }
  if (framework::ObjectPool* pool = LivePool()) {
    DropDeadElements();
    pool->ReleaseAllUnused();
    Pools().DestroyObjectPool(name_);
  }
  item_pool_serial_ = 0;
}

}  // namespace Brem
