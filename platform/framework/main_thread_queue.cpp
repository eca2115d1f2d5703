/*
 * Collects callables under a mutex and runs them in batches on the thread that calls Drain.
 */
#include "platform/framework/main_thread_queue.hpp"

#include <exception>
#include <string>

#include "platform/framework/log.hpp"

namespace framework {

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(Work work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

std::size_t MainThreadQueue::Drain() {
  std::vector<Work> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch and running it unlocked lets work call Post without deadlock. Such
    // posts land in the emptied pending_, so work that reposts itself cannot keep one drain going.
    batch.swap(pending_);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& error) {
      Log::Error(std::string("main-thread work failed: ") + error.what());
    }
  }
  return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void MainThreadQueue::Clear() {
  std::lock_guard lock(mutex_);
  pending_.clear();
}

}  // namespace framework
