#pragma once

#include <any>
#include <memory>

#include "platform/framework/event_pool.hpp"
#include "platform/framework/game_event_args.hpp"
#include "platform/scripting/lua_value.hpp"

namespace Brem {

// The event record that scripts post to each other. It travels under one id,
// EventId, and scripts tell their events apart by EventType.
class LuaSendEventArgs final : public framework::GameEventArgs {
 public:
  static int EventId() { return framework::EventIdOf<LuaSendEventArgs>(); }

  // A record from the reference pool, filled.
  static std::shared_ptr<LuaSendEventArgs> Create(int eventtype, scripting::LuaValue param);

  int Id() const override { return EventId(); }
  int EventType() const noexcept { return event_type_; }
  const scripting::LuaValue& UserData() const noexcept { return user_data_; }

  // Called by the reference pool when the record comes back; drops the
  // payload so the pool holds no script value.
  void Clear() override;

 private:
  int event_type_ = -1;
  scripting::LuaValue user_data_;
};

// What scripts use to subscribe to any id of the framework's event pool and to
// post their own events.
class LuaCallStatic {
 public:
  static void AddEvent(int eventId, framework::EventHandler onEventHandler);
  static void RemoveEvent(int eventId, const framework::EventHandler& onEventHandler);
  // Posts a LuaSendEventArgs with the queued fire: it arrives at the event
  // pool's next update, after the events posted before it.
  static void FireEvent(int eventType, std::any sender, scripting::LuaValue param);
};

}  // namespace Brem
