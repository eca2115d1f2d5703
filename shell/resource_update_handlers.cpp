/*
 * Connects plain functions to the event component for the four resource update events.
 * MakeEventHandler wraps a function as a handler, and the other two functions add or remove a set
 * of four under matching event ids. A caller keeps its handlers between the two calls, since it
 * has to name them again to remove them.
 */
#include "shell/resource_update_handlers.hpp"

#include "platform/framework/event_component.hpp"
#include "platform/framework/resource_update_events.hpp"
#include "shell/game.hpp"

namespace Brem {

// The function is moved into the handler, which then owns it. The sender is dropped, and an event
// with a null record is ignored, so the function can take a reference.
framework::EventHandler MakeEventHandler(std::function<void(const framework::GameEventArgs&)> handle) {
  return framework::EventHandler::Make(
      [handle = std::move(handle)](const std::any& /*sender*/, const std::shared_ptr<framework::GameEventArgs>& e) {
        if (e) {
          handle(*e);
        }
      });
}

// All four parameters have the same type, so the compiler will not notice two swapped handlers.
bool SubscribeResourceUpdates(const framework::EventHandler& start, const framework::EventHandler& changed,
                              const framework::EventHandler& success, const framework::EventHandler& failure) {
  framework::EventComponent* events = Game::Event.Get();
  if (events == nullptr) {
    return false;
  }
  events->Subscribe(framework::ResourceUpdateStartEventArgs::EventId(), start);
  events->Subscribe(framework::ResourceUpdateChangedEventArgs::EventId(), changed);
  events->Subscribe(framework::ResourceUpdateSuccessEventArgs::EventId(), success);
  events->Subscribe(framework::ResourceUpdateFailureEventArgs::EventId(), failure);
  return true;
}

// Keep the ids paired with the parameters exactly as in SubscribeResourceUpdates.
void UnsubscribeResourceUpdates(const framework::EventHandler& start, const framework::EventHandler& changed,
                                const framework::EventHandler& success, const framework::EventHandler& failure) {
  framework::EventComponent* events = Game::Event.Get();
  if (events == nullptr) {
    return;
  }
  events->Unsubscribe(framework::ResourceUpdateStartEventArgs::EventId(), start);
  events->Unsubscribe(framework::ResourceUpdateChangedEventArgs::EventId(), changed);
  events->Unsubscribe(framework::ResourceUpdateSuccessEventArgs::EventId(), success);
  events->Unsubscribe(framework::ResourceUpdateFailureEventArgs::EventId(), failure);
}

}  // namespace Brem
