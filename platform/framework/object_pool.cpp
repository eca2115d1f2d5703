/*
 * Holds reusable objects, hands them out by name and drops those no longer wanted. Register and
 * Spawn can mark an object in use, Unspawn makes it unused, and each stamps the time that Release
 * later ranks by. Release, ReleaseAllUnused, ReleaseWhere and DropAll only choose pointers; Drop
 * does the removal, taking the objects out of objects_ before it notifies any, as notifications
 * may change the pool.
 */
#include "platform/framework/object_pool.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

namespace {
// Relaxed order is enough where this is advanced, since only the uniqueness of each number matters
// and no other data is published through it.
std::atomic<std::uint64_t> next_serial{1};
}  // namespace

ObjectPool::ObjectPool(std::string name, std::size_t capacity, float expire_time, Clock clock)
    : name_(std::move(name)),
      serial_(next_serial.fetch_add(1, std::memory_order_relaxed)),
      capacity_(capacity), expire_time_(kNeverExpires), clock_(std::move(clock)) {
  SetExpireTime(expire_time);
}

ObjectPool::~ObjectPool() { DropAll(false); }

void ObjectPool::SetExpireTime(float seconds) {
  if (std::isnan(seconds) || seconds < 0.0f) {
    throw std::invalid_argument("an object pool's expire time is a non-negative number of seconds");
  }
  expire_time_ = seconds;
}

std::size_t ObjectPool::UsedCount() const noexcept {
  return static_cast<std::size_t>(
      std::count_if(objects_.begin(), objects_.end(), [](const auto& object) { return object->in_use_; }));
}

ObjectBase& ObjectPool::Register(std::unique_ptr<ObjectBase> object, bool spawned) {
  if (!object) {
    throw std::invalid_argument("an object pool registers no null object");
  }
  object->in_use_ = spawned;
  object->last_use_time_ = clock_();
  // Taken before the move; the reference stays good when the vector grows, because the vector
  // moves only the owning pointers.
  ObjectBase& registered = *object;
  objects_.push_back(std::move(object));
  if (spawned) {
    registered.OnSpawn();
  }
  return registered;
}

ObjectBase* ObjectPool::Spawn(std::string_view name) {
  for (const auto& object : objects_) {
    if (!object->in_use_ && object->name_ == name) {
      object->in_use_ = true;
      object->last_use_time_ = clock_();
      object->OnSpawn();
      return object.get();
    }
  }
  return nullptr;
}

bool ObjectPool::CanSpawn(std::string_view name) const noexcept {
  return std::any_of(objects_.begin(), objects_.end(),
                     [name](const auto& object) { return !object->in_use_ && object->name_ == name; });
}

bool ObjectPool::Unspawn(const ObjectBase& object) {
  for (const auto& held : objects_) {
    if (held.get() == &object) {
      if (!held->in_use_) {
        return false;
      }
      held->in_use_ = false;
      held->last_use_time_ = clock_();
      held->OnUnspawn();
      return true;
    }
  }
  return false;
}

void ObjectPool::Release() {
  std::vector<const ObjectBase*> unused;
  for (const auto& object : objects_) {
    if (!object->in_use_) {
      unused.push_back(object.get());
    }
  }
  // The longest unused come first, and equal times keep the order of registration.
  std::stable_sort(unused.begin(), unused.end(),
                   [](const ObjectBase* a, const ObjectBase* b) { return a->last_use_time_ < b->last_use_time_; });
  // With capacity 3, five objects and three of them unused, the excess is 2: the two longest
  // unused go, and the third only if it has expired. Objects in use count toward the size but are
  // never chosen here, so the pool can stay above its capacity.
  const std::size_t excess = objects_.size() > capacity_ ? objects_.size() - capacity_ : 0;
  const float now = clock_();
  std::vector<const ObjectBase*> chosen;
  for (std::size_t rank = 0; rank < unused.size(); ++rank) {
    // The comparison is strict: with an expiry of 0, an object given back at this same clock
    // reading stays unless it is part of the excess. With kNeverExpires it is false for any finite
    // time.
    if (rank < excess || now - unused[rank]->last_use_time_ > expire_time_) {
      chosen.push_back(unused[rank]);
    }
  }
  Drop(chosen, false);
}

void ObjectPool::ReleaseAllUnused() {
  std::vector<const ObjectBase*> chosen;
  for (const auto& object : objects_) {
    if (!object->in_use_) {
      chosen.push_back(object.get());
    }
  }
  Drop(chosen, false);
}

std::size_t ObjectPool::ReleaseWhere(const std::function<bool(const ObjectBase&)>& chosen) {
  std::vector<const ObjectBase*> picked;
  for (const auto& object : objects_) {
    if (chosen(*object)) {
      picked.push_back(object.get());
    }
  }
  Drop(picked, false);
  return picked.size();
}

void ObjectPool::DropAll(bool is_shutdown) {
  std::vector<const ObjectBase*> chosen;
  for (const auto& object : objects_) {
    chosen.push_back(object.get());
  }
  Drop(chosen, is_shutdown);
}

void ObjectPool::Drop(const std::vector<const ObjectBase*>& chosen, bool is_shutdown) {
  // A notification may destroy this pool: nothing of it is read after the first.
  const std::string pool_name = name_;
  // Owns the dropped objects until this function ends, so their destructors run after the whole
  // batch has been notified.
  std::vector<std::unique_ptr<ObjectBase>> taken;
  for (const ObjectBase* object : chosen) {
    const auto at = std::find_if(objects_.begin(), objects_.end(),
                                 [object](const auto& held) { return held.get() == object; });
    if (at != objects_.end()) {
      taken.push_back(std::move(*at));
      objects_.erase(at);
    }
  }
  for (const auto& object : taken) {
    // A std::exception from one notification is logged so that the rest are still notified.
    try {
      object->Release(is_shutdown);
    } catch (const std::exception& error) {
      Log::Error(Format("object pool '{0}': releasing '{1}' failed: {2}", pool_name, object->name_, error.what()));
    }
  }
}

}  // namespace framework
