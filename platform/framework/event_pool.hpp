#pragma once

#include <any>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/thread_identity.hpp"
#include "platform/framework/game_event_args.hpp"

namespace framework {

// The sender is whatever the firing side passes: a native object, a script
// value wrapped by the binding, or nothing (an empty std::any).
using EventHandler = engine::Callback<void(const std::any& sender, const std::shared_ptr<GameEventArgs>& e)>;

// A subscription or fire the pool refuses (no handler, a handler already
// subscribed to that id, no record).
class EventError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Handlers by event id, and a queue of fired events delivered at the next
// Update. Fire is the one entry safe from any thread; everything else belongs
// to the main thread, the one that made the pool.
//
// Delivery: events fired before an Update reach their handlers during it, in
// the order they were fired; an event fired while the pool delivers waits for
// the next Update. Handlers of one event run in subscription order; a handler
// subscribed during a delivery first hears the next event, one unsubscribed
// during a delivery is not called again, not even for the event being
// delivered. An exception escaping a handler is reported with its message
// through engine::ReportFailure (in full once, then counted while it recurs)
// and the other handlers still run. After delivery the record is released to
// the reference pool, whatever the handlers did.
class EventPool {
 public:
  EventPool();
  ~EventPool();
  EventPool(const EventPool&) = delete;
  EventPool& operator=(const EventPool&) = delete;

  // Throws EventError for an empty handler or one already subscribed to the id
  // (the same identity).
  void Subscribe(int id, EventHandler handler);
  // False when the handler was not subscribed to the id.
  bool Unsubscribe(int id, const EventHandler& handler);
  bool Check(int id, const EventHandler& handler) const;
  // Handlers subscribed to the id.
  std::size_t Count(int id) const;
  // Events fired and not yet delivered (main thread, like the rest).
  std::size_t EventCount() const;

  // Queues the record for the next Update; thread-safe. A record fired after
  // Shutdown is released at once. Throws EventError for no record.
  void Fire(std::any sender, std::shared_ptr<GameEventArgs> e) {
    // Inline: the main thread's fire is the pool's hottest path.
    if (engine::ThisThread() == owner_ && e && !shut_down_ &&
        !foreign_pending_.load(std::memory_order_acquire)) {
      queue_.push_back({std::move(sender), std::move(e)});
      return;
    }
    FireSlowly(std::move(sender), std::move(e));
  }
  // Delivers at once, then releases the record. Throws EventError for no record.
  void FireNow(const std::any& sender, std::shared_ptr<GameEventArgs> e);

  // Delivers the events fired before the call.
  void Update();
  // Releases the queued records undelivered; the subscriptions stay.
  void Clear();
  // Drops every subscription and releases queued records undelivered.
  void Shutdown();

 private:
  struct Subscription {
    EventHandler handler;
    bool active = true;
  };
  using HandlerList = std::vector<std::shared_ptr<Subscription>>;
  using SharedList = std::shared_ptr<const HandlerList>;
  struct Pending {
    std::any sender;
    std::shared_ptr<GameEventArgs> e;
  };

  // Fire for other threads, for a record to refuse or release, and for the
  // main thread when other threads' events wait.
  void FireSlowly(std::any sender, std::shared_ptr<GameEventArgs> e);
  void Deliver(const std::any& sender, const std::shared_ptr<GameEventArgs>& e);
  // The handlers of the id, or null; the last lookup is kept until the
  // subscriptions change.
  const HandlerList* HandlersOf(int id);
  // Called with a list taken out of handlers_: kept alive while a delivery
  // may still iterate it.
  void Retire(SharedList list);
  // Appends the events other threads fired to the main thread's queue.
  void TakeForeignEvents();

  // Replaced, never changed in place, so a delivery keeps iterating the list
  // it started with.
  std::unordered_map<int, SharedList> handlers_;
  int cached_id_ = 0;
  const HandlerList* cached_list_ = nullptr;
  bool cache_valid_ = false;
  int delivery_depth_ = 0;
  std::vector<SharedList> retired_;  // dropped when no delivery runs

  // Fires on the main thread queue here without a lock; it first takes the
  // other threads' events waiting, so an event that another thread fired
  // before (in happens-before order) still comes first.
  const void* owner_;
  std::vector<Pending> queue_;
  bool shut_down_ = false;

  mutable std::mutex foreign_mutex_;
  std::vector<Pending> foreign_queue_;  // guarded by foreign_mutex_
  bool foreign_shut_down_ = false;      // guarded by foreign_mutex_
  std::atomic<bool> foreign_pending_{false};

  std::vector<Pending> delivering_;  // the batch of the running Update
  bool updating_ = false;
};

}  // namespace framework
