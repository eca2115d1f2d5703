/*
 * Keeps a group's shown entities as handles, in the order they were added, so the group neither
 * owns an entity nor dangles when one is destroyed. The queries step over handles that have gone
 * empty; such handles stay in the list until the next removal sweeps them out.
 */
#include "platform/framework/entity_group.hpp"

#include <algorithm>

namespace framework {

EntityGroup::EntityGroup(std::string name, engine::Transform& object, std::size_t instance_capacity,
                         float instance_expire_time)
    : name_(std::move(name)),
      object_(engine::MakeHandle(&object)),
      instance_capacity_(instance_capacity),
      instance_expire_time_(instance_expire_time) {}

std::size_t EntityGroup::EntityCount() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(entities_.begin(), entities_.end(), [](const auto& entity) { return !!entity; }));
}

std::vector<EntityLogic*> EntityGroup::GetAllEntities() const {
  std::vector<EntityLogic*> entities;
  for (const auto& entity : entities_) {
    if (EntityLogic* live = entity.Get()) {
      entities.push_back(live);
    }
  }
  return entities;
}

bool EntityGroup::HasEntity(const EntityLogic& entity) const noexcept {
  return std::any_of(entities_.begin(), entities_.end(),
                     [&entity](const auto& held) { return held.Get() == &entity; });
}

void EntityGroup::AddEntity(EntityLogic& entity) {
  entities_.push_back(engine::MakeHandle(&entity));
}

// Erases the empty handles along with ENTITY's own in one pass; the remaining entities keep their
// order.
void EntityGroup::RemoveEntity(const EntityLogic& entity) {
  std::erase_if(entities_, [&entity](const auto& held) { return held.Get() == &entity || !held; });
}

}  // namespace framework
