#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/framework/entity_logic.hpp"

namespace framework {

// An entity group: its object (the parent of its entities' instances), its
// shown entities in the order they were shown, and the capacity and expiry
// of its instance pool.
class EntityGroup {
 public:
  EntityGroup(std::string name, engine::Transform& object, std::size_t instance_capacity,
              float instance_expire_time);

  const std::string& Name() const noexcept { return name_; }
  std::size_t InstanceCapacity() const noexcept { return instance_capacity_; }
  float InstanceExpireTime() const noexcept { return instance_expire_time_; }
  // The group's object's transform; null once it was destroyed.
  engine::Transform* GroupTransform() const noexcept { return object_.Get(); }
  // Entities destroyed meanwhile are left out.
  std::size_t EntityCount() const noexcept;
  std::vector<EntityLogic*> GetAllEntities() const;
  bool HasEntity(const EntityLogic& entity) const noexcept;

 private:
  friend class EntityComponent;
  void AddEntity(EntityLogic& entity);
  void RemoveEntity(const EntityLogic& entity);

  std::string name_;
  engine::Handle<engine::Transform> object_;
  std::size_t instance_capacity_;
  float instance_expire_time_;
  std::vector<engine::Handle<EntityLogic>> entities_;
};

}  // namespace framework
