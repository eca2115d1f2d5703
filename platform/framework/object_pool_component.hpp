#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"
#include "platform/framework/object_pool.hpp"

namespace framework {

// The object-pool manager: named single-spawn pools. Its update releases, in
// each pool, the unused objects beyond the capacity and those unused longer
// than the pool's expiry, on the unscaled time of the frame (pausing the game
// by its time scale still lets unused objects expire). Main thread only.
class ObjectPoolComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "ObjectPoolComponent"; }

  // Throws std::invalid_argument for an empty name or one already taken, or
  // a bad expire time.
  ObjectPool& CreateSingleSpawnObjectPool(std::string name, std::size_t capacity,
                                          float expire_time = ObjectPool::kNeverExpires);
  // Null when there is none.
  ObjectPool* GetObjectPool(std::string_view name) const noexcept;
  bool HasObjectPool(std::string_view name) const noexcept { return GetObjectPool(name) != nullptr; }
  // Drops every object of the pool (each notified), then the pool; false
  // when there is none.
  bool DestroyObjectPool(std::string_view name);
  std::size_t Count() const noexcept { return pools_.size(); }
  // In every pool.
  void Release();
  void ReleaseAllUnused();

 protected:
  void Update() override { Release(); }
  void OnShutdown() override;

 private:
  float Now() const;
  // Pools may come and go in release notifications: walk by name.
  std::vector<std::string> PoolNames() const;

  std::vector<std::unique_ptr<ObjectPool>> pools_;
};

}  // namespace framework
