#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// What a pool holds: a named wrapper of a target (a scene object, a record).
// The pool calls Release whenever it drops the object (beyond its capacity,
// unused past its expiry, released with every other unused one, or with the
// pool itself), and the object's destructor runs right after.
class ObjectBase {
 public:
  ObjectBase(std::string name, std::any target) : name_(std::move(name)), target_(std::move(target)) {}
  virtual ~ObjectBase() = default;
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

  const std::string& Name() const noexcept { return name_; }
  const std::any& Target() const noexcept { return target_; }
  // Unscaled seconds of the last spawn or unspawn.
  float LastUseTime() const noexcept { return last_use_time_; }

 protected:
  virtual void OnSpawn() {}
  virtual void OnUnspawn() {}
  // IS_SHUTDOWN: the pool goes with the framework's shutdown.
  virtual void Release(bool /*is_shutdown*/) {}

 private:
  friend class ObjectPool;
  std::string name_;
  std::any target_;
  float last_use_time_ = 0.0f;
  bool in_use_ = false;
};

// A single-spawn pool: each object is either unused or spawned to one user.
// Release drops the unused objects beyond the capacity (the longest unused
// first) and those unused for longer than the expiry. Times are unscaled
// seconds from the clock the pool is given. Release notifications may use the
// pool again: each dropped object leaves the pool before it is notified.
class ObjectPool {
 public:
  using Clock = std::function<float()>;
  static constexpr float kNeverExpires = std::numeric_limits<float>::infinity();

  ObjectPool(std::string name, std::size_t capacity, float expire_time, Clock clock);
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  const std::string& Name() const noexcept { return name_; }
  // Never shared by two pools of one process, so a holder can tell its pool
  // from a later one made at the same address.
  std::uint64_t Serial() const noexcept { return serial_; }
  std::size_t Capacity() const noexcept { return capacity_; }
  // Dropping what is now beyond it waits for the next Release.
  void SetCapacity(std::size_t capacity) noexcept { capacity_ = capacity; }
  float ExpireTime() const noexcept { return expire_time_; }
  // Throws std::invalid_argument for a negative or NaN time.
  void SetExpireTime(float seconds);

  std::size_t Count() const noexcept { return objects_.size(); }
  std::size_t UsedCount() const noexcept;
  std::size_t UnusedCount() const noexcept { return Count() - UsedCount(); }

  // Takes OBJECT in, spawned or unused. Throws std::invalid_argument for null.
  ObjectBase& Register(std::unique_ptr<ObjectBase> object, bool spawned);
  // An unused object named NAME, now spawned; null when there is none.
  ObjectBase* Spawn(std::string_view name);
  bool CanSpawn(std::string_view name) const noexcept;
  // Gives a spawned object back; false (changing nothing) for one that is not
  // in this pool or not spawned.
  bool Unspawn(const ObjectBase& object);
  // The object wrapping TARGET (compared by the stored type T), or null.
  template <class T>
  ObjectBase* Find(const T& target) const noexcept {
    for (const auto& object : objects_) {
      const T* held = std::any_cast<T>(&object->target_);
      if (held != nullptr && *held == target) {
        return object.get();
      }
    }
    return nullptr;
  }

  void Release();
  void ReleaseAllUnused();
  // Drops every object, spawned or not, that CHOSEN picks (one whose target is
  // gone, say), each notified as any dropped object; the number dropped.
  std::size_t ReleaseWhere(const std::function<bool(const ObjectBase&)>& chosen);

 private:
  friend class ObjectPoolComponent;
  // Takes the chosen objects out, then notifies each.
  void Drop(const std::vector<const ObjectBase*>& chosen, bool is_shutdown);
  void DropAll(bool is_shutdown);

  std::string name_;
  std::uint64_t serial_;
  std::size_t capacity_;
  float expire_time_;
  Clock clock_;
  std::vector<std::unique_ptr<ObjectBase>> objects_;
};

}  // namespace framework
