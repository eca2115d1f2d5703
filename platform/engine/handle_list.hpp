#pragma once

#include <vector>

#include "platform/engine/object.hpp"

namespace engine {

// Handles to a list of objects, for walking it while the walk may destroy
// some of them.
template <class T>
std::vector<Handle<T>> LiveHandles(const std::vector<T*>& objects) {
  std::vector<Handle<T>> handles;
  handles.reserve(objects.size());
  for (T* object : objects) {
    handles.push_back(MakeHandle(object));
  }
  return handles;
}

}  // namespace engine
