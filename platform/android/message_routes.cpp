#include "platform/android/message_routes.hpp"

#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace android {

struct MessageRoutes::Route::Entry {
  std::string object;
  std::string method;
  std::shared_ptr<const Receiver> receiver;
  std::mutex workers_mutex;
  bool closing = false;
  std::vector<std::jthread> workers;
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
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(entry_->workers_mutex);
    entry_->closing = true;
    workers = std::move(entry_->workers);
  }
  // jthread's destructor asks each worker to stop and joins it.
  workers.clear();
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

bool MessageRoutes::StartWorker(std::string_view object, std::string_view method,
                                std::function<void(std::stop_token)> work) {
  const std::shared_ptr<Entry> entry = Find(object, method);
  if (!entry) {
    return false;
  }
  std::lock_guard lock(entry->workers_mutex);
  if (entry->closing) {
    return false;
  }
  entry->workers.emplace_back(std::move(work));
  return true;
}

}  // namespace android
