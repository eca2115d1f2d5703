/*
 * Forwards script timers to two engines and drives both once per frame, the scaled one first.
 * Handlers run inside Update and may call back into this component, even to replace the engines,
 * so each tick works on its own shared pointer.
 */
#include "timer/timer_component.hpp"

#include <utility>

#include "platform/engine/world.hpp"

namespace Brem {
namespace {

std::shared_ptr<TimerHelper> NewEngine() {
  auto engine = std::make_shared<TimerHelper>();
  // Without its wheels an engine refuses add() with std::logic_error.
  engine->init();
  return engine;
}

}  // namespace

TimerComponent::TimerComponent() : mHelper(NewEngine()), mUnscaledTimeHelper(NewEngine()) {}

std::int32_t TimerComponent::Add(std::int32_t delay, std::int32_t cycle, TimerHelper::Handler handler) {
  return mHelper->add(delay, cycle, std::move(handler));
}

std::int32_t TimerComponent::AddUnscaled(std::int32_t delay, std::int32_t cycle,
                                         TimerHelper::Handler handler) {
  return mUnscaledTimeHelper->add(delay, cycle, std::move(handler));
}

void TimerComponent::Delete(std::int32_t id) {
  mHelper->del(id);
}

void TimerComponent::DeleteUnscaled(std::int32_t id) {
  mUnscaledTimeHelper->del(id);
}

void TimerComponent::DeleteAll() {
  // Released engines stop running their run lists; one that is ticking right
  // now is freed when its tick returns.
  std::exchange(mHelper, NewEngine())->release();
  std::exchange(mUnscaledTimeHelper, NewEngine())->release();
}

void TimerComponent::Update() {
  const engine::FrameTime& time = GetWorld().GetTime();
  const std::shared_ptr<TimerHelper> scaled = mHelper;
  scaled->tick(time.delta_time);
  // Read only after the scaled tick: if a scaled handler called DeleteAll, this ticks the new
  // engine, not the released one.
  const std::shared_ptr<TimerHelper> unscaled = mUnscaledTimeHelper;
  unscaled->tick(time.unscaled_delta_time);
}

void TimerComponent::OnShutdown() {
  // Released but not replaced, so a later Add or AddUnscaled throws.
  mHelper->release();
  mUnscaledTimeHelper->release();
}

}  // namespace Brem
