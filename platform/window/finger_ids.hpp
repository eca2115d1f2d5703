#pragma once

#include <cstdint>
#include <map>

namespace window {

// The touch ids the UI sees: a finger that lands takes the smallest id from
// 0 that no finger still down holds, and keeps it until it lifts.
class FingerIds {
 public:
  // The id of a device's finger that is down or moving.
  int Of(std::int64_t device_finger);
  // The id of the lifting finger (its id while down, a new one if it was
  // never seen), free again from now on.
  int Lift(std::int64_t device_finger);

 private:
  std::map<std::int64_t, int> held_;
};

}  // namespace window
