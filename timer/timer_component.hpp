#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/framework/framework_component.hpp"
#include "timer/timer_helper.hpp"

namespace Brem {

// The scripts' millisecond timers: one engine advanced by the scaled frame
// time (it follows the game's time scale) and one by the unscaled frame time.
// Serial numbers of the two engines are independent and may collide.
class TimerComponent final : public framework::FrameworkComponent {
 public:
  TimerComponent();

  std::string_view TypeName() const noexcept override { return "TimerComponent"; }

  // Schedules `handler` `delay` ms from now on the scaled engine and returns
  // its serial number. The handler receives the serial number and returns
  // the delay until its next run; 0 or less ends it. `cycle` is only
  // recorded. Throws std::invalid_argument for an empty handler and
  // std::logic_error once the framework has shut down.
  std::int32_t Add(std::int32_t delay, std::int32_t cycle, TimerHelper::Handler handler);
  // The same on the unscaled engine.
  std::int32_t AddUnscaled(std::int32_t delay, std::int32_t cycle, TimerHelper::Handler handler);
  // An id that is not live does nothing.
  void Delete(std::int32_t id);
  void DeleteUnscaled(std::int32_t id);
  // Replaces both engines by new, empty ones: pending timers are dropped
  // without running, serial numbers and clocks start again. Called from a
  // handler, the rest of that tick's due timers are dropped too.
  void DeleteAll();

 protected:
  void Update() override;
  // Drops every timer, so no handler (and no script it holds) outlives the
  // framework.
  void OnShutdown() override;

 private:
  // Shared, so a tick keeps its engine alive while a handler replaces it.
  std::shared_ptr<TimerHelper> mHelper;
  std::shared_ptr<TimerHelper> mUnscaledTimeHelper;
};

}  // namespace Brem
