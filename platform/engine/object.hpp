#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

using ObjectId = std::int64_t;

// Base of every engine object: a name, a process-unique id and a destroyed
// state. Objects are owned through shared_ptr by their owner (the scene owns
// scene objects, a scene object owns its components); everyone else keeps a
// Handle, which reads as none once the object is destroyed.
class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name = {});
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId GetInstanceID() const noexcept { return id_; }
  const std::string& GetName() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool IsDestroyed() const noexcept { return destroyed_; }

  // Name of the most derived type, for messages and the script binding.
  virtual std::string_view TypeName() const noexcept { return "Object"; }

 protected:
  // A copy for clones: the same name under a new id, alive.
  Object(const Object& other);

  // Called by the owner when the object's life ends; handles read as none from
  // then on.
  void MarkDestroyed() noexcept { destroyed_ = true; }

 private:
  ObjectId id_;
  std::string name_;
  bool destroyed_ = false;
};

// A weak reference to an engine object. It never keeps the object alive and
// compares equal to none once the object is destroyed or released.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}                                      // NOLINT(google-explicit-constructor)
  Handle(const std::shared_ptr<T>& object) : object_(object) {}  // NOLINT(google-explicit-constructor)
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
      : object_(other.Lock()) {}  // NOLINT(google-explicit-constructor)

  // The object, or null when it is gone or destroyed.
  std::shared_ptr<T> Lock() const noexcept {
    auto object = object_.lock();
    if (object && object->IsDestroyed()) {
      return nullptr;
    }
    return object;
  }
  T* Get() const noexcept { return Lock().get(); }
  T* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  void Reset() noexcept { object_.reset(); }

  friend bool operator==(const Handle& handle, std::nullptr_t) noexcept { return !handle; }
  // Two handles are equal when both are none or both name the same live object.
  friend bool operator==(const Handle& a, const Handle& b) noexcept { return a.Get() == b.Get(); }

 private:
  std::weak_ptr<T> object_;
};

template <class T>
Handle<T> MakeHandle(T* object) {
  if (object == nullptr) {
    return {};
  }
  return Handle<T>(std::static_pointer_cast<T>(object->shared_from_this()));
}

}  // namespace engine
