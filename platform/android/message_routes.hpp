#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace android {

// One message platform code sends to a route after a pause.
struct ScriptedMessage {
  std::chrono::milliseconds delay{0};
  std::string text;
};

// How platform code on any thread sends a text message to a named method of a
// named scene object. The receiving component opens a route with a receiver
// that is safe to call from any thread; a route's one worker, which sends
// scripted messages, is stopped and joined when the route closes, so it never
// outlives the component that receives its messages.
class MessageRoutes {
 public:
  using Receiver = std::function<void(const std::string& message)>;

  class Route {
   public:
    Route() = default;
    Route(Route&& other) noexcept;
    Route& operator=(Route&& other) noexcept;
    ~Route();
    // Closes the route: stops and joins its worker, dropping the messages it
    // has not sent, then drops the receiver.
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
  // Queues MESSAGES for the worker of the route to OBJECT.METHOD (started on
  // first use), which sends everything queued in order, each message after
  // its pause counted from the one before; a receiver's exception is logged
  // and the next message goes on. False (nothing queued) without a route.
  static bool Send(std::string_view object, std::string_view method, std::vector<ScriptedMessage> messages);
};

}  // namespace android
