#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace framework {

// Work that other threads hand to the main thread. Any thread may post; the
// frame loop drains the queue once per frame on the main thread, running the
// work in the order it was posted. Work posted while draining runs at the next
// drain.
class MainThreadQueue {
 public:
  using Work = std::function<void()>;

  // The queue of the process's frame loop.
  static MainThreadQueue& Instance();

  void Post(Work work);
  // Runs what was posted before the call; returns how many items ran. An
  // exception escaping an item is logged and the rest still run.
  std::size_t Drain();
  std::size_t Pending() const;
  // Drops queued work without running it (shutdown).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Work> pending_;
};

}  // namespace framework
