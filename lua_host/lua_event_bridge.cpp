/*
 * Links scripts to the framework's event pool: handlers are added and removed by id, and a script
 * event is packed into a pooled record before it is fired. The event component is looked up on
 * each call, which throws when it is absent.
 */
#include "lua_host/lua_event_bridge.hpp"

#include <stdexcept>

#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/reference_pool.hpp"

namespace Brem {

namespace {

framework::EventComponent& Events() {
  auto* events = framework::GameEntry::GetComponent<framework::EventComponent>();
  if (events == nullptr) {
    throw std::runtime_error("the event component is not running");
  }
  return *events;
}

}  // namespace

std::shared_ptr<LuaSendEventArgs> LuaSendEventArgs::Create(int eventtype, scripting::LuaValue param) {
  auto record = framework::ReferencePool::Acquire<LuaSendEventArgs>();
  record->event_type_ = eventtype;
  record->user_data_ = std::move(param);
  return record;
}

// Restores the member defaults, so a reused record shows nothing of its former event.
void LuaSendEventArgs::Clear() {
  event_type_ = -1;
  user_data_ = scripting::LuaValue();
}

void LuaCallStatic::AddEvent(int eventId, framework::EventHandler onEventHandler) {
  Events().Subscribe(eventId, std::move(onEventHandler));
}

void LuaCallStatic::RemoveEvent(int eventId, const framework::EventHandler& onEventHandler) {
  Events().Unsubscribe(eventId, onEventHandler);
}

void LuaCallStatic::FireEvent(int eventType, std::any sender, scripting::LuaValue param) {
  // Events() is evaluated before the arguments, so a missing component throws before a record is
  // acquired.
  Events().Fire(std::move(sender), LuaSendEventArgs::Create(eventType, std::move(param)));
}

}  // namespace Brem
