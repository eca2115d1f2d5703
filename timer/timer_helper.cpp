#include "timer/timer_helper.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/framework/log.hpp"

namespace Brem {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Below 2,048 s a double holds every sum of float frame times from 2 µs to
// 1,024 s exactly (all lie on a grid of 2^-42 s), so a clock rebased at 1,024 s
// never rounds.
constexpr double kRebaseSecs = 1024.0;

// The clock stops at 2^53 ms (285,000 years), which only a frame time of that
// order reaches; deadlines past it still fit in 64 bits.
constexpr std::int64_t kClockLimitMsec = std::int64_t{1} << 53;

std::int64_t ClampClock(double msec) noexcept {
  constexpr double kLimit = static_cast<double>(kClockLimitMsec);
  return static_cast<std::int64_t>(std::clamp(msec, -kLimit, kLimit));
}

// Below this pile, repeated single-precision subtraction always makes progress
// and stays within a fraction of a step; above it the step count is divided out.
constexpr float kSubtractionLimit = 64.0f;

constexpr std::size_t kFetchAhead = TimerHelper::TimerList::kFetchAhead;

// Lists shorter than this keep their gaps until they are consumed.
constexpr std::size_t kCompactMinimum = 64;

// The wheels' geometry as constants, so placing a timer divides only by the
// step, which compiles to a multiplication: wheel k's slots are the 20 ms step
// shifted left by 8k bits.
constexpr std::uint64_t kStepMsec = 20;
constexpr int kSlotBits = 8;
constexpr std::uint64_t kSlotMask = TimerHelper::Wheel::dial_scale - 1;
static_assert(TimerHelper::Wheel::dial_scale == 1 << kSlotBits);

// Delays are 32-bit, so no timer is placed further ahead than eight
// revolutions of wheel 2; more steps in one tick would only spin over empty
// slots.
constexpr std::int64_t kMaxStepsPerTick = std::int64_t{8} << 24;

}  // namespace

static_assert(sizeof(TimerHelper::Timer) == 64, "a timer fills one cache line");

void TimerHelper::TimerList::erase(Timer& timer) noexcept {
  const std::size_t at = timer.index - base_;
  items_[at] = nullptr;
  timer.container = nullptr;
  --*tally_;
  if (--live_ == 0) {
    Reset();
    return;
  }
  if (at == first_) {
    while (items_[first_] == nullptr) {
      ++first_;
    }
  }
  Compact();
}

void TimerHelper::TimerList::append(TimerList& other) {
  if (other.empty()) {
    return;
  }
  if (empty()) {
    // Takes the other's array whole: the timers keep their indexes.
    Swap(other);
    for (std::size_t i = first_; i < end_; ++i) {
      if (i + kFetchAhead < end_) {
        __builtin_prefetch(items_[i + kFetchAhead]);
      }
      if (Timer* timer = items_[i]) {
        timer->container = this;
      }
    }
    return;
  }
  for (std::size_t i = other.first_; i < other.end_; ++i) {
    if (i + kFetchAhead < other.end_) {
      __builtin_prefetch(other.items_[i + kFetchAhead]);
    }
    if (Timer* timer = other.items_[i]) {
      push_back(*timer);
    }
  }
  other.Forget();
}

void TimerHelper::TimerList::clear() noexcept {
  for (std::size_t i = first_; i < end_; ++i) {
    if (Timer* timer = items_[i]) {
      timer->container = nullptr;
    }
  }
  Forget();
}

void TimerHelper::TimerList::Forget() noexcept {
  *tally_ -= static_cast<std::int32_t>(live_);
  live_ = 0;
  Reset();
}

void TimerHelper::TimerList::Swap(TimerList& other) noexcept {
  std::swap(items_, other.items_);
  std::swap(end_, other.end_);
  std::swap(capacity_, other.capacity_);
  std::swap(base_, other.base_);
  std::swap(first_, other.first_);
  std::swap(live_, other.live_);
  const auto change = static_cast<std::int32_t>(live_) - static_cast<std::int32_t>(other.live_);
  *tally_ += change;
  *other.tally_ -= change;
}

void TimerHelper::TimerList::Grow() {
  const std::size_t kept = end_ - first_;
  if (first_ * 2 >= capacity_ && first_ > 0) {
    // Half of the array is leading gaps: close them up in place.
    std::copy(items_.get() + first_, items_.get() + end_, items_.get());
  } else {
    const std::size_t capacity = std::max<std::size_t>(8, capacity_ * 2);
    auto items = std::make_unique_for_overwrite<Timer*[]>(capacity);
    std::copy(items_.get() + first_, items_.get() + end_, items.get());
    items_ = std::move(items);
    capacity_ = capacity;
  }
  base_ += first_;
  first_ = 0;
  end_ = kept;
}

void TimerHelper::TimerList::Compact() noexcept {
  const std::size_t span = end_ - first_;
  if (span >= kCompactMinimum && live_ * 2 < span) {
    std::size_t kept = 0;
    for (std::size_t i = first_; i < end_; ++i) {
      if (Timer* timer = items_[i]) {
        timer->index = base_ + kept;
        items_[kept++] = timer;
      }
    }
    end_ = kept;
    first_ = 0;
  }
}

TimerHelper::Wheel::Wheel(std::int32_t slotSize, std::int32_t stepSize)
    : dialSize(slotSize), timeRange(std::int64_t{slotSize} * dial_scale), jiffies_msec(stepSize) {
  for (TimerList& slot : vecDial) {
    // Slots keep a pointer into their wheel, so a wheel must stay at one address.
    slot.tally_ = &count_;
  }
}

// The first wheel whose range covers the remaining delay takes the timer,
// `offset` slots past its head (wheel 3 takes any longer delay, round its
// dial). With q whole steps remaining, wheel k covers q below 256^(k+1) and
// its offset, (remaining + 20 - slot) div slot, is (q + 1) >> 8k, less one.
// The wheel is chosen by branches, which the processor predicts, so loading
// its head need not wait for the arithmetic.
[[gnu::always_inline]] inline void TimerHelper::Place(Timer& timer, std::int64_t deadline, std::int64_t now) {
  timer.deadline = deadline;
  const auto remaining = static_cast<std::uint64_t>(std::max<std::int64_t>(0, deadline - now));
  const std::uint64_t steps = remaining / kStepMsec;
  Wheel* wheel = nullptr;
  std::uint64_t offset = 0;
  if (remaining < kStepMsec << kSlotBits) {
    wheel = dial_[0];
    offset = steps;
  } else if (remaining < kStepMsec << (2 * kSlotBits)) {
    wheel = dial_[1];
    offset = ((steps + 1) >> kSlotBits) - 1;
  } else if (remaining < kStepMsec << (3 * kSlotBits)) {
    wheel = dial_[2];
    offset = ((steps + 1) >> (2 * kSlotBits)) - 1;
  } else {
    wheel = dial_[3];
    offset = ((steps + 1) >> (3 * kSlotBits)) - 1;
  }
  wheel->vecDial[(static_cast<std::uint64_t>(wheel->head) + offset) & kSlotMask].push_back(timer);
}

void TimerHelper::innerAdd(Timer& timer, std::int64_t deadline) {
  Place(timer, deadline, Now());
}

void TimerHelper::init() {
  DropTimers();
  jiffies_sec = static_cast<float>(jiffies_msec) * 0.001f;
  std::int64_t dialSize = jiffies_msec;
  for (int k = 0; k < kWheelCount; ++k) {
    wheels.push_back(std::make_unique<Wheel>(static_cast<std::int32_t>(dialSize), jiffies_msec));
    if (k > 0) {
      wheels[k - 1]->nextWheel = wheels[k].get();
    }
    dial_[static_cast<std::size_t>(k)] = wheels[k].get();
    dialSize *= Wheel::dial_scale;
  }
}

void TimerHelper::release() {
  DropTimers();
}

void TimerHelper::DropTimers() {
  ++epoch_;
  if (running_ != nullptr && !runningDetached_) {
    mapSnTimer.detach(running_->sn);
    runningDetached_ = true;
  }
  executeTimers.clear();
  wheels.clear();
  dial_.fill(nullptr);
  mapSnTimer.clear();
}

void TimerHelper::del(std::int32_t sn) {
  Timer* timer = mapSnTimer.detach(sn);
  if (timer == nullptr) {
    return;
  }
  timer->delete_ = true;
  if (timer->container != nullptr) {
    timer->container->erase(*timer);
  }
  // A running timer has no container and its handler is still on the stack, so RunExecuteTimers
  // recycles the record later.
  if (timer == running_) {
    runningDetached_ = true;
  } else {
    mapSnTimer.recycle(timer);
  }
}

std::int32_t TimerHelper::add(std::int32_t delay, std::int32_t cycle, Handler handler) {
  if (!handler) {
    throw std::invalid_argument("timer handler is none");
  }
  if (dial_.front() == nullptr) {
    throw std::logic_error("timer engine is not initialised or was released");
  }
  // Serial numbers wrap to 1 after the 32-bit maximum and skip ones still live.
  Timer* timer = nullptr;
  while (timer == nullptr) {
    nextSn = nextSn == kInt32Max ? 1 : nextSn + 1;
    timer = mapSnTimer.emplace(nextSn);
  }
  timer->sn = nextSn;
  timer->cycle = cycle;
  timer->handler = std::move(handler);
  innerAdd(*timer, Now() + delay);
  return timer->sn;
}

void TimerHelper::RefreshNow() noexcept {
  // The base is whole seconds, so truncating the part past it truncates the
  // whole clock.
  nowTimeSeen_ = nowTime;
  nowMsec_ = std::clamp(baseMsec_ + ClampClock(nowTime * 1000.0), -kClockLimitMsec, kClockLimitMsec);
}

void TimerHelper::Rebase() noexcept {
  const double whole = std::trunc(nowTime);
  nowTime -= whole;  // exact: the fraction of a double is a double
  baseMsec_ = std::clamp(baseMsec_ + ClampClock(whole * 1000.0), -kClockLimitMsec, kClockLimitMsec);
  RefreshNow();
}

void TimerHelper::tick(float deltaTime) {
  if (!std::isfinite(deltaTime)) {
    throw std::invalid_argument("timer tick with a frame time that is not finite");
  }
  if (wheels.empty()) {
    return;
  }
  pileSecs += deltaTime;
  nowTime += deltaTime;
  if (std::abs(nowTime) >= kRebaseSecs) {
    Rebase();
  }
  if (pileSecs >= jiffies_sec) {
    Advance(TakeSteps());
  }
  if (!executeTimers.empty()) {
    RunExecuteTimers();
  }
}

std::int64_t TimerHelper::TakeSteps() {
  if (!(pileSecs >= jiffies_sec)) {
    return 0;
  }
  if (pileSecs < kSubtractionLimit) {
    std::int64_t steps = 0;
    while (pileSecs >= jiffies_sec) {
      pileSecs -= jiffies_sec;
      ++steps;
    }
    return steps;
  }
  const double steps = std::floor(static_cast<double>(pileSecs) / jiffies_sec);
  const double rest = static_cast<double>(pileSecs) - steps * jiffies_sec;
  // Keeps the rest below one full step despite rounding.
  pileSecs = std::clamp(static_cast<float>(rest), 0.0f, std::nextafter(jiffies_sec, 0.0f));
  return static_cast<std::int64_t>(std::min(steps, static_cast<double>(kMaxStepsPerTick)));
}

void TimerHelper::Advance(std::int64_t steps) {
  Wheel& first = *dial_.front();
  while (steps > 0) {
    if (first.count_ == 0) {
      // An empty wheel 0 passes its remaining slots without effect.
      const std::int64_t skip = std::min<std::int64_t>(steps, Wheel::dial_scale - first.head);
      first.head += static_cast<std::int32_t>(skip);
      steps -= skip;
    } else {
      TimerList& slot = first.vecDial[static_cast<std::size_t>(first.head)];
      ++first.head;
      --steps;
      if (!slot.empty()) {
        executeTimers.append(slot);
      }
    }
    if (first.head == Wheel::dial_scale) {
      Cascade();
    }
  }
}

void TimerHelper::Cascade() {
  const std::int64_t now = Now();
  for (Wheel* wheel = dial_.front(); wheel->head == Wheel::dial_scale; wheel = wheel->nextWheel) {
    wheel->head = 0;
    Wheel* next = wheel->nextWheel;
    if (next == nullptr) {
      return;
    }
    TimerList& slot = next->vecDial[static_cast<std::size_t>(next->head)];
    ++next->head;
    if (slot.empty()) {
      continue;
    }
    // Taken out whole first, so a timer placed back into this very slot
    // waits for its turn.
    cascading_.Swap(slot);
    for (std::size_t i = cascading_.first_, end = cascading_.end_; i < end; ++i) {
      if (i + kFetchAhead < end) {
        __builtin_prefetch(cascading_.items_[i + kFetchAhead]);
      }
      if (Timer* timer = cascading_.items_[i]) {
        Place(*timer, timer->deadline, now);
      }
    }
    cascading_.Forget();
  }
}

void TimerHelper::RunExecuteTimers() {
  const std::uint64_t epoch = epoch_;
  while (Timer* timer = executeTimers.pop_front()) {
    // The records ahead are on their way (pop_front); their map entries are next.
    if (const Timer* soon = executeTimers.peek(kFetchAhead / 2)) {
      mapSnTimer.prefetch(soon->sn);
    }
    running_ = timer;
    int result = 0;
    try {
      result = timer->handler(timer->sn);
    } catch (const std::exception& error) {
      framework::Log::Error("timer " + std::to_string(timer->sn) + " handler failed: " + error.what());
    } catch (...) {
      framework::Log::Error("timer " + std::to_string(timer->sn) + " handler failed with an unknown error");
    }
    running_ = nullptr;
    if (runningDetached_) {
      // Deleted or dropped by its own handler.
      runningDetached_ = false;
      mapSnTimer.recycle(timer);
      if (epoch != epoch_) {
        return;
      }
      continue;
    }
    timer->cycle = result;
    if (result <= 0) {
      mapSnTimer.erase(timer->sn);
    } else {
      innerAdd(*timer, Now() + result);
    }
  }
}

}  // namespace Brem
