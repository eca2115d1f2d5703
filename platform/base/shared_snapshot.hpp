#pragma once

#include <memory>
#include <mutex>

namespace base {

// An immutable value that one thread replaces whole while others read it:
// readers keep the snapshot they took for as long as they hold it. A short
// lock guards only the pointer swap (the standard library's atomic shared
// pointer releases its lock with relaxed order after a read, which the
// thread sanitizer rightly reports as a race with the next store).
template <class T>
class SharedSnapshot {
 public:
  explicit SharedSnapshot(std::shared_ptr<const T> value) : value_(std::move(value)) {}

  std::shared_ptr<const T> load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void store(std::shared_ptr<const T> value) {
    std::lock_guard lock(mutex_);
    value_.swap(value);  // the old value is released outside the lock
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace base
