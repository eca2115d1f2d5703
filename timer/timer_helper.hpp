#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/callback.hpp"
#include "timer/serial_map.hpp"

namespace Brem {

// One timer engine: a four-level hierarchical timing wheel with a 20 ms step
// and 256 slots per wheel, advanced by the frame time it is given. Frame time
// is accumulated in single precision and consumed in whole steps by repeated
// subtraction: a 1 s frame makes 50 steps, and 16 ms frames complete steps at
// 32, 48, 64 and 96 ms but not at 80. The millisecond clock and the deadlines
// are 64-bit, so an engine that runs for months keeps its timing. Main thread
// only.
class TimerHelper {
 public:
  // Receives the serial number; returns the delay in ms until the next run,
  // 0 or less to end the timer.
  using Handler = engine::Callback<int(int)>;

  class TimerList;
  struct Wheel;

  // One cache line each, so fetching a timer ahead brings all of it.
  struct alignas(64) Timer {
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    std::int32_t sn = 0;
    std::int32_t cycle = 0;
    std::int64_t deadline = 0;  // ms on the engine's clock
    Handler handler;
    bool delete_ = false;  // the timer was deleted ("delete" is a C++ keyword)
    TimerList* container = nullptr;

   private:
    friend class TimerList;
    std::size_t index = 0;  // its place in the container, as the container numbers entries
  };

  // An ordered list of timers kept in one array, so walking it touches the
  // timers in an order the processor can fetch ahead. A timer leaves it in
  // constant time: its entry becomes a gap; gaps in front of the first timer
  // are skipped and dropped when the array fills, others squeezed out once
  // they make up half of the list. For a wheel slot the list also keeps the
  // wheel's count of timers. The array is its own rather than a vector's, so
  // adding keeps its rare growth out of line and away from the hot paths.
  class TimerList {
   public:
    TimerList() = default;
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    bool empty() const noexcept { return live_ == 0; }
    std::size_t size() const noexcept { return live_; }
    void push_back(Timer& timer) {
      if (end_ == capacity_) [[unlikely]] {
        Grow();
      }
      timer.index = base_ + end_;
      timer.container = this;
      items_[end_++] = &timer;
      ++live_;
      ++*tally_;
    }
    void erase(Timer& timer) noexcept;
    Timer* pop_front() noexcept {
      if (live_ == 0) {
        return nullptr;
      }
      Timer* timer = items_[first_++];
      while (timer == nullptr) {
        timer = items_[first_++];
      }
      if (first_ + kFetchAhead < end_) {
        __builtin_prefetch(items_[first_ + kFetchAhead]);
      }
      timer->container = nullptr;
      --*tally_;
      if (--live_ == 0) {
        Reset();
      }
      return timer;
    }
    // The entry `ahead` places past the front: a timer, or null for a gap or
    // the end.
    Timer* peek(std::size_t ahead) const noexcept {
      const std::size_t at = first_ + ahead;
      return at < end_ ? items_[at] : nullptr;
    }
    // Moves every timer of `other` to the end of this list, in order.
    void append(TimerList& other);
    void clear() noexcept;

    // How far walks over a list fetch records ahead, so the cache misses of
    // a batch of timers overlap instead of queueing one behind the other.
    static constexpr std::size_t kFetchAhead = 16;

   private:
    friend class TimerHelper;
    friend struct Wheel;
    void Reset() noexcept {
      end_ = 0;
      first_ = 0;
      base_ = 0;
    }
    // Makes room for one more entry, dropping the leading gaps first.
    [[gnu::noinline]] void Grow();
    void Compact() noexcept;
    // Exchanges the entries of two lists; the timers keep their container.
    void Swap(TimerList& other) noexcept;
    // Empties the list without touching the timers, which have moved on.
    void Forget() noexcept;

    std::unique_ptr<Timer*[]> items_;  // null entries are gaps
    std::size_t end_ = 0;              // entries in use
    std::size_t capacity_ = 0;
    std::size_t base_ = 0;   // the index that items_[0] stands for
    std::size_t first_ = 0;  // entries before it are gaps or taken
    std::size_t live_ = 0;
    std::int32_t untallied_ = 0;
    std::int32_t* tally_ = &untallied_;
  };

  struct Wheel {
    static constexpr std::int32_t dial_scale = 256;

    Wheel(std::int32_t slotSize, std::int32_t stepSize);
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    std::int32_t head = 0;
    std::array<TimerList, dial_scale> vecDial;
    const std::int32_t dialSize;
    // 64-bit: the coarsest wheel's range does not fit in 32 bits.
    const std::int64_t timeRange;
    Wheel* nextWheel = nullptr;
    const std::int32_t jiffies_msec;

   private:
    friend class TimerHelper;
    std::int32_t count_ = 0;  // timers in the slots
  };

  static constexpr int kWheelCount = 4;

  TimerHelper() = default;
  TimerHelper(const TimerHelper&) = delete;
  TimerHelper& operator=(const TimerHelper&) = delete;

  // Builds the wheels, the map and the run list; pending timers are dropped.
  void init();
  // Number of live timers.
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(mapSnTimer.size()); }
  // Deletes a timer; an unknown serial number does nothing.
  void del(std::int32_t sn);
  // Drops every timer and the wheels; the engine is inert afterwards.
  void release();

  // Internal (the component's): schedules a timer `delay` ms from now and
  // returns its serial number. Throws std::invalid_argument for an empty
  // handler and std::logic_error when the engine has no wheels.
  std::int32_t add(std::int32_t delay, std::int32_t cycle, Handler handler);
  // Internal (the component's): advances the clock by `deltaTime` seconds and
  // runs the timers that came due. Throws std::invalid_argument for a frame
  // time that is not finite.
  void tick(float deltaTime);

  std::int32_t nextSn = 0;
  const std::int32_t jiffies_msec = 20;
  float jiffies_sec = 0.0f;
  std::vector<std::unique_ptr<Wheel>> wheels;
  float pileSecs = 0.0f;
  // The clock: seconds of frame time past its base (0 for a new engine, so
  // setting it there sets the clock). Once it passes 1,024 s a tick moves its
  // whole seconds into the base, so it stays small enough to add every frame
  // time exactly however long the engine runs.
  double nowTime = 0.0;
  SerialMap<Timer> mapSnTimer;
  TimerList executeTimers;

 private:
  // The clock in whole milliseconds, worked out again only when nowTime
  // changed, since tests and tools may set it directly.
  std::int64_t Now() noexcept {
    if (nowTime != nowTimeSeen_) {
      RefreshNow();
    }
    return nowMsec_;
  }
  void RefreshNow() noexcept;
  // Moves the whole seconds of nowTime into the base; ticks call it once
  // nowTime is large.
  void Rebase() noexcept;
  void innerAdd(Timer& timer, std::int64_t deadline);
  void Place(Timer& timer, std::int64_t deadline, std::int64_t now);
  std::int64_t TakeSteps();
  void Advance(std::int64_t steps);
  void Cascade();
  void RunExecuteTimers();
  // Drops every timer; the one whose handler is running stays valid until
  // the handler returns.
  void DropTimers();

  // Whole seconds of the clock, in milliseconds, that nowTime counts from.
  std::int64_t baseMsec_ = 0;
  // Now() for the nowTime last seen.
  double nowTimeSeen_ = 0.0;
  std::int64_t nowMsec_ = 0;
  // The wheels, finest first, one load away; null while there are none.
  std::array<Wheel*, kWheelCount> dial_{};
  // The entries of a slot being cascaded; kept to reuse its memory.
  TimerList cascading_;
  // Changes whenever the timers are dropped, so a running tick notices that
  // its run list is gone.
  std::uint64_t epoch_ = 0;
  Timer* running_ = nullptr;
  // The running timer left the map during its handler; recycle it afterwards.
  bool runningDetached_ = false;
};

}  // namespace Brem
