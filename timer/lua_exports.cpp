#include "timer/lua_exports.hpp"

#include "platform/framework/framework_component.hpp"
#include "platform/scripting/class_builder.hpp"
#include "timer/timer_component.hpp"
#include "timer/timer_helper.hpp"

namespace Brem {

void RegisterTimerExports() {
  scripting::RegisterOnce([] {
    scripting::Class<TimerComponent>("Brem.TimerComponent")
        .Base<framework::FrameworkComponent>()
        .Method("Add", &TimerComponent::Add)
        .Method("AddUnscaled", &TimerComponent::AddUnscaled)
        .Method("Delete", &TimerComponent::Delete)
        .Method("DeleteUnscaled", &TimerComponent::DeleteUnscaled)
        .Method("DeleteAll", &TimerComponent::DeleteAll);

    // Scripts may keep engines of their own; only the component advances its
    // engines, so a script's engine holds timers that never come due.
    scripting::Class<TimerHelper>("Brem.TimerHelper")
        .Constructor<>()
        .Method("init", &TimerHelper::init)
        .Property("Count", &TimerHelper::Count)
        .Method("del", &TimerHelper::del)
        .Method("release", &TimerHelper::release);
  });
}

}  // namespace Brem
