/*
 * Manages pools by unique name and gives them the frame's unscaled time as their clock. Release
 * and ReleaseAllUnused first copy the names and then look each one up again, because a
 * notification may destroy a pool or create one; a pool that is gone by its turn is skipped.
 */
#include "platform/framework/object_pool_component.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/world.hpp"

namespace framework {

ObjectPool& ObjectPoolComponent::CreateSingleSpawnObjectPool(std::string name, std::size_t capacity,
                                                             float expire_time) {
  if (name.empty() || HasObjectPool(name)) {
    throw std::invalid_argument("object pool name '" + name + "' is empty or taken");
  }
  // The clock captures this component, so a pool must not read it once the component is gone.
  pools_.push_back(std::make_unique<ObjectPool>(std::move(name), capacity, expire_time, [this] { return Now(); }));
  return *pools_.back();
}

ObjectPool* ObjectPoolComponent::GetObjectPool(std::string_view name) const noexcept {
  const auto at = std::find_if(pools_.begin(), pools_.end(), [name](const auto& pool) { return pool->Name() == name; });
  return at == pools_.end() ? nullptr : at->get();
}

bool ObjectPoolComponent::DestroyObjectPool(std::string_view name) {
  const auto at = std::find_if(pools_.begin(), pools_.end(), [name](const auto& pool) { return pool->Name() == name; });
  if (at == pools_.end()) {
    return false;
  }
  // The pool leaves the list before its objects are notified, so a notification that looks up the
  // name finds none and may create a new pool under it.
  std::unique_ptr<ObjectPool> pool = std::move(*at);
  pools_.erase(at);
  pool->DropAll(false);
  return true;
}

void ObjectPoolComponent::Release() {
  for (const std::string& name : PoolNames()) {
    if (ObjectPool* pool = GetObjectPool(name)) {
      pool->Release();
    }
  }
}

void ObjectPoolComponent::ReleaseAllUnused() {
  for (const std::string& name : PoolNames()) {
    if (ObjectPool* pool = GetObjectPool(name)) {
      pool->ReleaseAllUnused();
    }
  }
}

void ObjectPoolComponent::OnShutdown() {
  std::vector<std::unique_ptr<ObjectPool>> pools = std::move(pools_);
  pools_.clear();
  for (const auto& pool : pools) {
    pool->DropAll(true);
  }
}

float ObjectPoolComponent::Now() const {
  // Without a game object there is no world to ask, so the time reads 0.
  return FindGameObject() != nullptr ? GetWorld().GetTime().unscaled_time : 0.0f;
}

std::vector<std::string> ObjectPoolComponent::PoolNames() const {
  std::vector<std::string> names;
  for (const auto& pool : pools_) {
    names.push_back(pool->Name());
  }
  return names;
}

}  // namespace framework
