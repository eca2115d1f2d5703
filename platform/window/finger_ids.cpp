/*
 * Maps device fingers to small ids: with 0 and 2 held, the next finger gets 1. Lift asks Of first,
 * so an unknown finger gets an id too.
 */
#include "platform/window/finger_ids.hpp"

#include <set>

namespace window {

int FingerIds::Of(std::int64_t device_finger) {
  if (const auto found = held_.find(device_finger); found != held_.end()) {
    return found->second;
  }
  std::set<int> taken;
  for (const auto& [device, id] : held_) {
    taken.insert(id);
  }
  int free = 0;
  while (taken.contains(free)) {
    ++free;
  }
  return held_[device_finger] = free;
}

int FingerIds::Lift(std::int64_t device_finger) {
  const int id = Of(device_finger);
  held_.erase(device_finger);
  return id;
}

}  // namespace window
