#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace android {

// How platform code on any thread sends a text message to a named method of a
// named scene object. The receiving component opens a route with a receiver
// that is safe to call from any thread; workers that platform code starts for
// a route are stopped and joined when the route closes, so none outlives the
// component that receives their messages.
class MessageRoutes {
 public:
  using Receiver = std::function<void(const std::string& message)>;

  class Route {
   public:
    Route() = default;
    Route(Route&& other) noexcept;
    Route& operator=(Route&& other) noexcept;
    ~Route();
    // Closes the route: joins its workers, then drops the receiver.
    void Close() noexcept;
    bool IsOpen() const noexcept { return entry_ != nullptr; }
    // The routing table's record of one route (defined with the table).
    struct Entry;

   private:
    friend class MessageRoutes;
    explicit Route(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::shared_ptr<Entry> entry_;
  };

  // A second route to the same object and method replaces the first.
  static Route Open(std::string object, std::string method, Receiver receiver);
  // False when no route is open to OBJECT.METHOD; the receiver's exceptions
  // reach the caller.
  static bool Deliver(std::string_view object, std::string_view method, const std::string& message);
  // Runs WORK on a thread that the route to OBJECT.METHOD owns; the token
  // asks it to stop when the route closes. False (nothing runs) without a
  // route.
  static bool StartWorker(std::string_view object, std::string_view method,
                          std::function<void(std::stop_token)> work);
};

}  // namespace android
