#pragma once

#include <memory>
#include <unordered_map>

#include "platform/engine/object.hpp"

namespace engine {

// What World::Instantiate made of each object and component of the copied
// tree, so that copies point at their own parts: a reference into the
// original's tree becomes one to its counterpart, any other stays as it is.
class CloneMap {
 public:
  void Add(const Object& original, const std::shared_ptr<Object>& copy) { copies_[&original] = copy; }

  // The counterpart of handle's object in the copy, or handle itself when the
  // object is outside the copied tree (or gone).
  template <class T>
  Handle<T> Remapped(const Handle<T>& handle) const {
    std::shared_ptr<T> object = handle.Lock();
    if (!object) {
      return handle;
    }
    auto found = copies_.find(object.get());
    if (found == copies_.end()) {
      return handle;
    }
    // A counterpart is of the original's own type; the cast only guards it.
    std::shared_ptr<T> copy = std::dynamic_pointer_cast<T>(found->second.lock());
    return copy ? Handle<T>(copy) : handle;
  }
  template <class T>
  void Remap(Handle<T>& handle) const {
    handle = Remapped(handle);
  }
  template <class Container>
  void RemapAll(Container& handles) const {
    for (auto& handle : handles) {
      Remap(handle);
    }
  }

 private:
  std::unordered_map<const Object*, std::weak_ptr<Object>> copies_;
};

}  // namespace engine
