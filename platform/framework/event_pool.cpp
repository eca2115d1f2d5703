/*
 * Delivers events to the handlers of their id, at once through FireNow or batched through Fire and
 * the next Update. Both routes end in Deliver followed by ReleaseRecord. The mutex covers just the
 * queue and the shutdown flag; no handler or release runs under it, so a handler can fire again
 * without deadlock. Handler lists are replaced on change, and the Subscription objects they share
 * carry the active flag that lets a removal reach a delivery already running.
 */
#include "platform/framework/event_pool.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/framework/type_name.hpp"

namespace framework {

namespace {

std::string RecordName(const GameEventArgs& e) {
  return DemangledName(typeid(e));
}

// Catches a failed release here so that the rest of a batch is still processed.
void ReleaseRecord(std::shared_ptr<GameEventArgs> e) {
  try {
    ReferencePool::Release(std::move(e));
  } catch (const std::exception& error) {
    Log::Error(Format("Event record not recycled: {0}", error.what()));
  }
}

void RequireRecord(const std::shared_ptr<GameEventArgs>& e) {
  if (!e) {
    throw EventError("cannot fire an event without a record");
  }
}

}  // namespace

EventPool::EventPool() = default;

EventPool::~EventPool() {
  Shutdown();
}

void EventPool::Subscribe(int id, EventHandler handler) {
  if (!handler) {
    throw EventError(Format("cannot subscribe an empty handler to event {0}", id));
  }
  auto& slot = handlers_[id];
  // Copies the pointers, not the subscriptions, so the old and the new list share each active
  // flag.
  auto list = slot ? std::make_shared<HandlerList>(*slot) : std::make_shared<HandlerList>();
  const bool duplicate =
      std::any_of(list->begin(), list->end(), [&](const auto& entry) { return entry->handler == handler; });
  if (duplicate) {
    throw EventError(Format("handler is already subscribed to event {0}", id));
  }
  list->push_back(std::make_shared<Subscription>(Subscription{std::move(handler)}));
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
  if (entry == current.end()) {
    return false;
  }
  (*entry)->active = false;
  // Removing the last handler drops the id itself instead of storing an empty list.
  if (current.size() == 1) {
    handlers_.erase(found);
    return true;
  }
  auto list = std::make_shared<HandlerList>();
  list->reserve(current.size() - 1);
  for (auto item = current.begin(); item != current.end(); ++item) {
    if (item != entry) {
      list->push_back(*item);
    }
  }
  // current and entry refer to the old list, which this may free, so nothing may use them
  // afterwards.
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
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

void EventPool::Fire(std::any sender, std::shared_ptr<GameEventArgs> e) {
  RequireRecord(e);
  {
    std::lock_guard lock(queue_mutex_);
    // Tested under the lock Shutdown holds while it sets the flag and empties the queue, so a
    // record is either taken along by Shutdown or released below, not left stranded.
    if (!shut_down_) {
      queue_.push_back({std::move(sender), std::move(e)});
      return;
    }
  }
  ReleaseRecord(std::move(e));
}

void EventPool::FireNow(const std::any& sender, std::shared_ptr<GameEventArgs> e) {
  RequireRecord(e);
  Deliver(sender, e);
  ReleaseRecord(std::move(e));
}

void EventPool::Update() {
  if (updating_) {
    return;  // an Update from inside a handler: its events wait for the next one
  }
  updating_ = true;
  {
    std::lock_guard lock(queue_mutex_);
    // With A and B queued, both move to delivering_; a C fired by A's handler goes into the
    // emptied queue_ and cannot disturb the loop below.
    delivering_.swap(queue_);
  }
  for (auto& pending : delivering_) {
    Deliver(pending.sender, pending.e);
    ReleaseRecord(std::move(pending.e));
  }
  delivering_.clear();
  updating_ = false;
}

void EventPool::Shutdown() {
  std::vector<Pending> dropped;
  {
    std::lock_guard lock(queue_mutex_);
    shut_down_ = true;
    dropped.swap(queue_);
  }
  // A running delivery holds its own list, so emptying the map would not stop it; the cleared
  // flags do.
  for (auto& [id, list] : handlers_) {
    for (const auto& entry : *list) {
      entry->active = false;
    }
  }
  handlers_.clear();
  for (auto& pending : dropped) {
    ReleaseRecord(std::move(pending.e));
  }
}

void EventPool::Deliver(const std::any& sender, const std::shared_ptr<GameEventArgs>& e) {
  const int id = e->Id();
  const auto found = handlers_.find(id);
  if (found == handlers_.end()) {
    return;
  }
  // Keeps the list alive, and found is not used again, since a handler may change handlers_ while
  // this loop runs.
  const std::shared_ptr<const HandlerList> list = found->second;
  for (const auto& entry : *list) {
    if (!entry->active) {
      continue;
    }
    try {
      entry->handler(sender, e);
    } catch (const std::exception& error) {
      Log::Error(Format("Event {0} ({1}) handler failed: {2}", id, RecordName(*e), error.what()));
    } catch (...) {
      Log::Error(Format("Event {0} ({1}) handler failed with an unknown error", id, RecordName(*e)));
    }
  }
}

}  // namespace framework
