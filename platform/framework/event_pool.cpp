/*
 * Queues fired events and hands them to the handlers of their id at the next Update, or at once
 * through FireNow. The owner thread's queue needs no lock; other threads append to a second queue
 * under a mutex and raise an atomic flag, which makes the owner merge that queue into its own.
 * Handler lists are copied on each change and the old one is retired, so handlers may subscribe,
 * unsubscribe and fire while a delivery iterates.
 */
#include "platform/framework/event_pool.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <typeinfo>

#include "platform/engine/repeated_failures.hpp"
#include "platform/engine/thread_identity.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/framework/type_name.hpp"

namespace framework {

namespace {

std::string RecordName(const GameEventArgs& e) {
  return DemangledName(typeid(e));
}

// Logs a failed release instead of passing it on, so that one bad record does not stop the loops
// that release a whole batch.
void ReleaseRecord(std::shared_ptr<GameEventArgs> e) {
  try {
    ReferencePool::Release(std::move(e));
  } catch (const std::exception& error) {
    Log::Error(Format("Event record not recycled: {0}", error.what()));
  }
}

// Out of line, so that delivery's loop stays small. Reported as a failure that
// may recur, since a broken handler of an event fired every frame fails every frame.
[[gnu::noinline, gnu::cold]] void ReportHandlerFailure(int id, const GameEventArgs& e,
                                                       std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const std::exception& error) {
    engine::ReportFailure(Format("Event {0} ({1}) handler failed: {2}", id, RecordName(e), error.what()));
  } catch (...) {
    engine::ReportFailure(Format("Event {0} ({1}) handler failed with an unknown error", id, RecordName(e)));
  }
}

void RequireRecord(const std::shared_ptr<GameEventArgs>& e) {
  if (!e) {
    throw EventError("cannot fire an event without a record");
  }
}

}  // namespace

// The constructing thread becomes the owner, whose fires go to the queue without a lock.
EventPool::EventPool() : owner_(engine::ThisThread()) {}

EventPool::~EventPool() {
  Shutdown();
}

void EventPool::Subscribe(int id, EventHandler handler) {
  if (!handler) {
    throw EventError(Format("cannot subscribe an empty handler to event {0}", id));
  }
  auto& slot = handlers_[id];
  auto list = slot ? std::make_shared<HandlerList>(*slot) : std::make_shared<HandlerList>();
  const bool duplicate =
      std::any_of(list->begin(), list->end(), [&](const auto& entry) { return entry->handler == handler; });
  // A duplicate can only come from an existing list, so this throw leaves no empty slot behind in
  // the map.
  if (duplicate) {
    throw EventError(Format("handler is already subscribed to event {0}", id));
  }
  list->push_back(std::make_shared<Subscription>(Subscription{std::move(handler)}));
  // Needed even when the slot is null: the lookup cache may remember that this id had no handlers.
  Retire(std::move(slot));
  slot = std::move(list);
}

bool EventPool::Unsubscribe(int id, const EventHandler& handler) {
  const auto found = handlers_.find(id);
  if (found == handlers_.end()) {
    return false;
  }
  const HandlerList& current = *found->second;
  const auto entry = std::find_if(current.begin(), current.end(),
                                  [&](const auto& item) { return item->handler == handler; });
  // Old and new lists share their Subscription objects, so clearing the active flag below also
  // silences the handler in a list that a delivery is still iterating.
  if (entry == current.end()) {
    return false;
  }
  (*entry)->active = false;
  if (current.size() == 1) {
    Retire(std::move(found->second));
    handlers_.erase(found);
    return true;
  }
  // The copy must be finished before the old list is retired, since the iterators point into it.
  // Removing B from A, B, C leaves A, C in subscription order.
  auto list = std::make_shared<HandlerList>();
  list->reserve(current.size() - 1);
  for (auto item = current.begin(); item != current.end(); ++item) {
    if (item != entry) {
      list->push_back(*item);
    }
  }
  Retire(std::move(found->second));
  found->second = std::move(list);
  return true;
}

bool EventPool::Check(int id, const EventHandler& handler) const {
  const auto found = handlers_.find(id);
  return found != handlers_.end() && std::any_of(found->second->begin(), found->second->end(),
                                                 [&](const auto& item) { return item->handler == handler; });
}

std::size_t EventPool::Count(int id) const {
  const auto found = handlers_.find(id);
  return found == handlers_.end() ? 0 : found->second->size();
}

std::size_t EventPool::EventCount() const {
  std::lock_guard lock(foreign_mutex_);
  // The batch an Update is delivering was swapped out of the queue and is not counted.
  return queue_.size() + foreign_queue_.size();
}

void EventPool::FireSlowly(std::any sender, std::shared_ptr<GameEventArgs> e) {
  RequireRecord(e);
  if (engine::ThisThread() == owner_) {
    // Merged before the push, so events other threads fired earlier stay ahead of this one.
    if (foreign_pending_.load(std::memory_order_acquire)) {
      TakeForeignEvents();
    }
    if (!shut_down_) {
      queue_.push_back({std::move(sender), std::move(e)});
      return;
    }
  } else {
    std::lock_guard lock(foreign_mutex_);
    if (!foreign_shut_down_) {
      foreign_queue_.push_back({std::move(sender), std::move(e)});
      foreign_pending_.store(true, std::memory_order_release);
      return;
    }
  }
  // Reached only after shutdown; the mutex is already released here, so recycling the record does
  // not run under it.
  ReleaseRecord(std::move(e));
}

void EventPool::FireNow(const std::any& sender, std::shared_ptr<GameEventArgs> e) {
  RequireRecord(e);
  // Runs ahead of whatever is queued, even inside an Update. After Shutdown there are no handlers
  // left and the record is just released.
  Deliver(sender, e);
  ReleaseRecord(std::move(e));
}

void EventPool::Update() {
  if (updating_) {
    return;  // an Update from inside a handler: its events wait for the next one
  }
  updating_ = true;
  if (foreign_pending_.load(std::memory_order_acquire)) {
    TakeForeignEvents();
  }
  // Events fired by handlers land in the other vector. With three queued, a fourth fired by the
  // first handler waits in queue_ while the loop covers three. The swap also returns the last
  // batch's emptied storage for reuse.
  delivering_.swap(queue_);
  for (auto& pending : delivering_) {
    Deliver(pending.sender, pending.e);
    ReleaseRecord(std::move(pending.e));
  }
  delivering_.clear();
  updating_ = false;
}

void EventPool::Clear() {
  // Records are gathered in a local and released last, outside the mutex and with both queues
  // already empty. A batch being delivered is left alone.
  std::vector<Pending> dropped;
  {
    std::lock_guard lock(foreign_mutex_);
    dropped.swap(foreign_queue_);
    foreign_pending_.store(false, std::memory_order_relaxed);
  }
  std::move(queue_.begin(), queue_.end(), std::back_inserter(dropped));
  queue_.clear();
  for (auto& pending : dropped) {
    ReleaseRecord(std::move(pending.e));
  }
}

void EventPool::Shutdown() {
  std::vector<Pending> dropped;
  {
    std::lock_guard lock(foreign_mutex_);
    foreign_shut_down_ = true;
    dropped.swap(foreign_queue_);
    foreign_pending_.store(false, std::memory_order_relaxed);
  }
  shut_down_ = true;
  std::move(queue_.begin(), queue_.end(), std::back_inserter(dropped));
  queue_.clear();
  for (auto& [id, list] : handlers_) {
    for (const auto& entry : *list) {
      // Stops a delivery in progress from calling the handlers it has not reached yet.
      entry->active = false;
    }
    Retire(std::move(list));
  }
  handlers_.clear();
  for (auto& pending : dropped) {
    ReleaseRecord(std::move(pending.e));
  }
}

void EventPool::TakeForeignEvents() {
  std::lock_guard lock(foreign_mutex_);
  std::move(foreign_queue_.begin(), foreign_queue_.end(), std::back_inserter(queue_));
  foreign_queue_.clear();
  // Relaxed is enough: the flag is only a hint, and the mutex orders the events themselves.
  foreign_pending_.store(false, std::memory_order_relaxed);
}

const EventPool::HandlerList* EventPool::HandlersOf(int id) {
  if (!cache_valid_ || cached_id_ != id) {
    const auto found = handlers_.find(id);
    cached_list_ = found == handlers_.end() ? nullptr : found->second.get();
    cached_id_ = id;
    cache_valid_ = true;
  }
  return cached_list_;
}

// Every change to the subscriptions passes through here, because the cache holds a raw pointer
// into a list that may now be freed. Outside a delivery the list is dropped on return.
void EventPool::Retire(SharedList list) {
  cache_valid_ = false;
  if (delivery_depth_ > 0 && list) {
    retired_.push_back(std::move(list));
  }
}

void EventPool::Deliver(const std::any& sender, const std::shared_ptr<GameEventArgs>& e) {
  const int id = e->Id();
  const HandlerList* list = HandlersOf(id);
  if (list == nullptr) {
    return;
  }
  struct Depth {
    EventPool& pool;
    explicit Depth(EventPool& owner) : pool(owner) { ++pool.delivery_depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    // A handler calling FireNow nests deliveries, so only the outermost one, bringing the depth
    // back to 0, may drop the retired lists.
    ~Depth() {
      if (--pool.delivery_depth_ == 0 && !pool.retired_.empty()) {
        // Moved out first: dropping a handler must not find the list half cleared.
        const auto retired = std::move(pool.retired_);
        pool.retired_.clear();
      }
    }
  } depth(*this);
  for (const auto& entry : *list) {
    // Checked just before each call, since an earlier handler in this loop may have unsubscribed
    // this one.
    if (!entry->active) {
      continue;
    }
    try {
      entry->handler(sender, e);
    } catch (...) {
      ReportHandlerFailure(id, *e, std::current_exception());
    }
  }
}

}  // namespace framework
