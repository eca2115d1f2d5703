#include "platform/android/message_routes.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/engine/report.hpp"

namespace android {

struct MessageRoutes::Route::Entry {
  std::string object;
  std::string method;
  std::shared_ptr<const Receiver> receiver;
  std::mutex mutex;
  // Wakes the worker for a queued message; its stop token cuts a pause short.
  std::condition_variable_any queued;
  std::deque<ScriptedMessage> queue;
  bool closing = false;
  std::jthread worker;
};

namespace {

using Key = std::pair<std::string, std::string>;
using Entry = MessageRoutes::Route::Entry;

std::mutex& RoutesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<Key, std::shared_ptr<Entry>, std::less<>>& Routes() {
  static std::map<Key, std::shared_ptr<Entry>, std::less<>> routes;
  return routes;
}

std::shared_ptr<Entry> Find(std::string_view object, std::string_view method) {
  std::lock_guard lock(RoutesMutex());
  const auto found = Routes().find(Key(object, method));
  return found == Routes().end() ? nullptr : found->second;
}

// The route's worker: the entry outlives it, since closing joins it first.
void SendQueued(Entry& entry, std::stop_token stop) {
  std::unique_lock lock(entry.mutex);
  while (entry.queued.wait(lock, stop, [&] { return !entry.queue.empty(); })) {
    const auto due = std::chrono::steady_clock::now() + entry.queue.front().delay;
    entry.queued.wait_until(lock, stop, due, [] { return false; });
    if (stop.stop_requested()) {
      return;
    }
    const std::string text = std::move(entry.queue.front().text);
    entry.queue.pop_front();
    lock.unlock();
    try {
      (*entry.receiver)(text);
    } catch (const std::exception& error) {
      engine::ReportError("the message to " + entry.object + "." + entry.method +
                          " was refused: " + std::string(error.what()));
    }
    lock.lock();
  }
}

}  // namespace

MessageRoutes::Route::Route(Route&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}

MessageRoutes::Route& MessageRoutes::Route::operator=(Route&& other) noexcept {
  if (this != &other) {
    Close();
    entry_ = std::exchange(other.entry_, nullptr);
  }
  return *this;
}

MessageRoutes::Route::~Route() {
  Close();
}

void MessageRoutes::Route::Close() noexcept {
  if (!entry_) {
    return;
  }
  {
    std::lock_guard lock(RoutesMutex());
    const auto found = Routes().find(Key(entry_->object, entry_->method));
    if (found != Routes().end() && found->second == entry_) {
      Routes().erase(found);
    }
  }
  std::jthread worker;
  {
    std::lock_guard lock(entry_->mutex);
    entry_->closing = true;
    entry_->queue.clear();
    worker = std::move(entry_->worker);
  }
  // jthread's destructor asks the worker to stop and joins it.
  worker = std::jthread();
  entry_.reset();
}

MessageRoutes::Route MessageRoutes::Open(std::string object, std::string method, Receiver receiver) {
  auto entry = std::make_shared<Entry>();
  entry->object = object;
  entry->method = method;
  entry->receiver = std::make_shared<const Receiver>(std::move(receiver));
  std::lock_guard lock(RoutesMutex());
  Routes()[Key(std::move(object), std::move(method))] = entry;
  return Route(std::move(entry));
}

bool MessageRoutes::Deliver(std::string_view object, std::string_view method, const std::string& message) {
  const std::shared_ptr<Entry> entry = Find(object, method);
  if (!entry) {
    return false;
  }
  (*entry->receiver)(message);
  return true;
}

bool MessageRoutes::Send(std::string_view object, std::string_view method, std::vector<ScriptedMessage> messages) {
  const std::shared_ptr<Entry> entry = Find(object, method);
  if (!entry) {
    return false;
  }
  std::lock_guard lock(entry->mutex);
  if (entry->closing) {
    return false;
  }
  for (ScriptedMessage& message : messages) {
    entry->queue.push_back(std::move(message));
  }
  if (!entry->worker.joinable()) {
    entry->worker = std::jthread([raw = entry.get()](std::stop_token stop) { SendQueued(*raw, std::move(stop)); });
  }
  entry->queued.notify_one();
  return true;
}

}  // namespace android
