// Framework.GameEventArgs and Framework.EventComponent (the event pool).

#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_event_args.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

void RegisterEvents() {
  using framework::EventComponent;
  using framework::GameEventArgs;

  scripting::Class<GameEventArgs>("Framework.GameEventArgs").Property("Id", &GameEventArgs::Id);

  // A Lua function handed to Subscribe, Unsubscribe or Check is the same
  // handler each time, so unsubscribing with it works.
  ComponentClass<EventComponent>("Framework.EventComponent")
      .Base<framework::FrameworkComponent>()
      .Method("Subscribe", &EventComponent::Subscribe)
      .Method("Unsubscribe", &EventComponent::Unsubscribe)
      .Method("Check", &EventComponent::Check)
      .Method("Count", &EventComponent::Count)
      .Property("EventCount", &EventComponent::EventCount)
      .Method("Fire", &EventComponent::Fire)
      .Method("FireNow", &EventComponent::FireNow);
}

}  // namespace exports
