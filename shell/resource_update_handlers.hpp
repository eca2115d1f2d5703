#pragma once

#include <functional>

#include "platform/framework/event_pool.hpp"
#include "platform/framework/game_event_args.hpp"

namespace Brem {

// An event pool handler that hands the event's record to HANDLE.
framework::EventHandler MakeEventHandler(std::function<void(const framework::GameEventArgs&)> handle);

// Subscribes the four resource update handlers (start, changed, success,
// failure) to Game.Event; false without it.
bool SubscribeResourceUpdates(const framework::EventHandler& start, const framework::EventHandler& changed,
                              const framework::EventHandler& success, const framework::EventHandler& failure);
void UnsubscribeResourceUpdates(const framework::EventHandler& start, const framework::EventHandler& changed,
                                const framework::EventHandler& success, const framework::EventHandler& failure);

}  // namespace Brem
