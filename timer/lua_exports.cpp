#include "timer/lua_exports.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/engine/component_types.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_value.hpp"
#include "timer/timer_component.hpp"
#include "timer/timer_helper.hpp"

namespace Brem {
namespace {

// A script's handler: a function that returns nothing ends its timer as 0
// does; a result that is not a 32-bit integer raises, which the engine logs.
// Made from the Lua value itself, so the handler is one callback over the
// function rather than a callback around another.
TimerHelper::Handler ScriptHandler(const scripting::LuaValue& function) {
  if (function.IsNil()) {
    return nullptr;  // the engine refuses it with its own message
  }
  if (!function.IsFunction()) {
    throw std::invalid_argument("timer handler is not a function");
  }
  return TimerHelper::Handler(
      [function](int sn) { return function.Invoke<std::optional<std::int32_t>>(sn).value_or(0); },
      function.Identity());
}

}  // namespace

void RegisterTimerExports() {
  scripting::RegisterOnce([] {
    scripting::Class<TimerComponent>("Brem.TimerComponent")
        .Base<framework::FrameworkComponent>()
        .Method("Add",
                [](TimerComponent& timer, std::int32_t delay, std::int32_t cycle,
                   const scripting::LuaValue& handler) {
                  return timer.Add(delay, cycle, ScriptHandler(handler));
                })
        .Method("AddUnscaled",
                [](TimerComponent& timer, std::int32_t delay, std::int32_t cycle,
                   const scripting::LuaValue& handler) {
                  return timer.AddUnscaled(delay, cycle, ScriptHandler(handler));
                })
        .Method("Delete", &TimerComponent::Delete)
        .Method("DeleteUnscaled", &TimerComponent::DeleteUnscaled)
        .Method("DeleteAll", &TimerComponent::DeleteAll);
    // The boot root makes the one timer component; templates and scripts only name it.
    engine::ComponentTypes::Describe<TimerComponent>("Brem.TimerComponent")
        .Base<framework::FrameworkComponent>();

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
