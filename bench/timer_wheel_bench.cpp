// The timing wheel against a binary-heap timer queue: both keep their timers in
// the same serial-number map and call the same handler type, run the same
// schedule, and are timed in the same run.
//
//   timer_wheel_bench [TIMERS]   (default: 10,000, 100,000 and 1,000,000 in turn)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "timer/serial_map.hpp"
#include "timer/timer_helper.hpp"

namespace {

using Handler = Brem::TimerHelper::Handler;
using Clock = std::chrono::steady_clock;

// Seconds per tick, about 16 ms; the queues count delays in whole milliseconds.
constexpr float kFrame = 0.016f;

// A binary min-heap of (deadline, insertion order) with each timer's heap
// index kept on the timer, so deletion is a sift instead of a lazy mark.
class HeapTimerQueue {
 public:
  // Creates the record in the map, then queues it at the current time plus the delay in
  // milliseconds. The heap holds the record's address, so it relies on the map leaving records in
  // place.
  std::int32_t Add(std::int32_t delay, std::int32_t cycle, Handler handler) {
    const std::int32_t sn = ++nextSn_;
    Timer* timer = map_.emplace(sn);
    if (timer == nullptr) {
      throw std::logic_error("serial number in use");
    }
    timer->sn = sn;
    timer->cycle = cycle;
    timer->handler = std::move(handler);
    Push(*timer, Now() + delay);
    return sn;
  }

  // An unknown serial number is ignored. The heap entry has to go first: sifting writes heapIndex
  // through the entry's pointer, which would dangle once the record is erased.
  void Delete(std::int32_t sn) {
    if (const Timer* timer = map_.find(sn)) {
      RemoveAt(timer->heapIndex);
      map_.erase(sn);
    }
  }

  void Tick(float deltaTime) {
    nowTime_ += deltaTime;
    // Read once, so the whole tick works against one time. A rearmed timer is due at least 1 ms
    // after it and waits for a later tick.
    const std::int32_t now = Now();
    while (!heap_.empty() && heap_.front().deadline <= now) {
      Timer& timer = *heap_.front().timer;
      // Taken out before the handler runs, because timers added by the handler may change which
      // entry is at the root.
      RemoveAt(0);
      const int result = timer.handler(timer.sn);
      timer.cycle = result;
      // The handler's result decides: zero or less ends the timer, a positive value is the next
      // delay. It counts from this tick, not from the missed deadline: due at 40, fired at 48 with
      // result 10, next due at 58.
      if (result <= 0) {
        map_.erase(timer.sn);
      } else {
        Push(timer, now + result);
      }
    }
  }

  std::size_t Count() const { return map_.size(); }

 private:
  // Cache-line records like the wheel's, so neither pays for split lines.
  struct alignas(64) Timer {
    std::int32_t sn = 0;
    std::int32_t cycle = 0;
    Handler handler;
    std::size_t heapIndex = 0;
  };
  // Holds its own copy of the deadline, so comparisons while sifting stay within the heap array.
  struct Entry {
    std::int32_t deadline;
    std::uint32_t order;
    Timer* timer;
  };

  // Equal deadlines fall back to insertion order, so timers due at the same millisecond fire in
  // the order they were queued.
  static bool Before(const Entry& a, const Entry& b) {
    return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
  }

  // Drops the fraction of a millisecond. The sum is kept in double, which limits rounding drift
  // over thousands of small frames.
  std::int32_t Now() const { return static_cast<std::int32_t>(nowTime_ * 1000.0); }

  void Push(Timer& timer, std::int32_t deadline) {
    heap_.push_back({deadline, order_++, &timer});
    SiftUp(heap_.size() - 1);
  }

  // Fills the gap with the last entry. That entry may come from another subtree and belong above
  // or below the gap, so both sifts run; at most one of them moves it.
  void RemoveAt(std::size_t index) {
    const std::size_t last = heap_.size() - 1;
    // For the last entry, popping is enough; sifting at that index afterwards would read past the
    // end.
    if (index != last) {
      Place(index, heap_[last]);
      heap_.pop_back();
      SiftUp(index);
      SiftDown(index);
    } else {
      heap_.pop_back();
    }
  }

  // Keeps heapIndex equal to the entry's position, which Delete depends on. Moves within the heap
  // must go through here.
  void Place(std::size_t index, const Entry& entry) {
    heap_[index] = entry;
    entry.timer->heapIndex = index;
  }

  // Works on a copy, since its slot is overwritten as parents move down: from index 5 it compares
  // with 2, then 0. The final Place also records the index of an entry that did not move.
  void SiftUp(std::size_t index) {
    const Entry entry = heap_[index];
    while (index > 0) {
      const std::size_t parent = (index - 1) / 2;
      if (!Before(entry, heap_[parent])) {
        break;
      }
      Place(index, heap_[parent]);
      index = parent;
    }
    Place(index, entry);
  }

  void SiftDown(std::size_t index) {
    const Entry entry = heap_[index];
    const std::size_t size = heap_.size();
    for (;;) {
      std::size_t child = 2 * index + 1;
      if (child >= size) {
        break;
      }
      // The earlier child must move up, or it would end up below its later sibling. Index 1 has
      // children 3 and 4.
      if (child + 1 < size && Before(heap_[child + 1], heap_[child])) {
        ++child;
      }
      if (!Before(heap_[child], entry)) {
        break;
      }
      Place(index, heap_[child]);
      index = child;
    }
    Place(index, entry);
  }

  std::int32_t nextSn_ = 0;
  std::uint32_t order_ = 0;
  double nowTime_ = 0.0;
  Brem::SerialMap<Timer> map_;
  std::vector<Entry> heap_;
};

// Gives the wheel and the heap one interface for the runs below.
struct WheelQueue {
  WheelQueue() { helper.init(); }
  std::int32_t Add(std::int32_t delay, std::int32_t cycle, Handler handler) {
    return helper.add(delay, cycle, std::move(handler));
  }
  void Delete(std::int32_t sn) { helper.del(sn); }
  void Tick(float deltaTime) { helper.tick(deltaTime); }
  std::size_t Count() const { return static_cast<std::size_t>(helper.Count()); }
  Brem::TimerHelper helper;
};

double NsPer(Clock::duration elapsed, std::size_t operations) {
  return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(operations);
}

struct AddFire {
  double add;
  double fire;
  double Total() const { return add + fire; }
};

// Adds every delay, then ticks until all have fired.
template <class Queue>
AddFire AddFireRound(Queue& queue, const std::vector<std::int32_t>& delays) {
  std::size_t fired = 0;
  // Returning 0 makes each timer fire once. The handler refers to a local counter, so the queue
  // must be drained before this function returns.
  const Handler handler = Handler::Make([&fired](int) {
    ++fired;
    return 0;
  });
  const auto start = Clock::now();
  for (const std::int32_t delay : delays) {
    queue.Add(delay, 0, handler);
  }
  const auto added = Clock::now();
  // Frames in which nothing is due count towards the fire time too: delays up to 60 s take about
  // 3,750 ticks.
  while (queue.Count() > 0) {
    queue.Tick(kFrame);
  }
  const auto done = Clock::now();
  if (fired != delays.size()) {
    throw std::runtime_error("not every timer fired");
  }
  return {NsPer(added - start, delays.size()), NsPer(done - added, delays.size())};
}

// Keeps `live` timers, adding one and deleting the oldest per delay.
template <class Queue>
double ChurnRound(Queue& queue, const std::vector<std::int32_t>& delays, std::size_t live) {
  const Handler handler = Handler::Make([](int) { return 0; });
  std::deque<std::int32_t> order;
  for (std::size_t i = 0; i < live; ++i) {
    order.push_back(queue.Add(delays[i], 0, handler));
  }
  const auto start = Clock::now();
  for (const std::int32_t delay : delays) {
    order.push_back(queue.Add(delay, 0, handler));
    queue.Delete(order.front());
    order.pop_front();
  }
  const auto done = Clock::now();
  // Empties the queue outside the timing, because the next round reuses it.
  for (const std::int32_t sn : order) {
    queue.Delete(sn);
  }
  if (queue.Count() != 0) {
    throw std::runtime_error("churn lost timers");
  }
  return NsPer(done - start, delays.size());
}

// Both queues run every round in turn, so they share the machine's state; the
// first round warms them up (memory touched, pools filled) and the best of the
// timed rounds counts. Small runs take more rounds, so every size is timed
// over about the same number of timers.
int TimedRounds(std::size_t count) {
  // 10,000 timers give 300 rounds, 100,000 give 30 and 1,000,000 give 3; larger counts stay at 3.
  // The count must not be zero.
  return static_cast<int>(std::clamp<std::size_t>(3'000'000 / count, 3, 300));
}

template <class Round>
void Rounds(std::size_t count, Round round) {
  WheelQueue wheel;
  HeapTimerQueue heap;
  // Runs one round more than the timed number; round 0 is passed as untimed.
  for (int i = 0, rounds = TimedRounds(count); i <= rounds; ++i) {
    round(wheel, heap, i > 0);
  }
}

// Takes each minimum separately, so the total may combine the add time of one round with the fire
// time of another.
AddFire Best(const AddFire& a, const AddFire& b) {
  return {std::min(a.add, b.add), std::min(a.fire, b.fire)};
}

// The distribution includes both ends, hence below - 1. The fixed seed repeats the same delays
// from run to run.
std::vector<std::int32_t> SpreadDelays(std::size_t count, std::int32_t below, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::int32_t> spread(0, below - 1);
  std::vector<std::int32_t> delays(count);
  std::generate(delays.begin(), delays.end(), [&] { return spread(random); });
  return delays;
}

void PrintAddFire(const char* title, const AddFire& wheel, const AddFire& heap) {
  std::printf("%s\n", title);
  std::printf("  %-10s %12s %12s %8s\n", "ns/timer", "wheel", "heap", "ratio");
  std::printf("  %-10s %12.1f %12.1f %7.2fx\n", "add", wheel.add, heap.add, heap.add / wheel.add);
  std::printf("  %-10s %12.1f %12.1f %7.2fx\n", "fire", wheel.fire, heap.fire, heap.fire / wheel.fire);
  std::printf("  %-10s %12.1f %12.1f %7.2fx\n", "add+fire", wheel.Total(), heap.Total(),
              heap.Total() / wheel.Total());
}

void RunSize(std::size_t count) {
  std::printf("%zu timers, %.0f ms frames, best of %d rounds after a warm-up\n", count, kFrame * 1000.0f,
              TimedRounds(count));
  std::printf("ratio = heap / wheel (above 1: the wheel is faster)\n\n");

  for (const auto& [title, below] :
       {std::pair{"delays below 5,120 ms", 5'120}, {"delays below 60 s (cascades)", 60'000}}) {
    // One list serves both queues, and the bound doubles as the seed.
    const auto delays = SpreadDelays(count, below, static_cast<std::uint32_t>(below));
    AddFire wheelBest{1e300, 1e300};
    AddFire heapBest{1e300, 1e300};
    Rounds(count, [&](WheelQueue& wheel, HeapTimerQueue& heap, bool timed) {
      const AddFire wheelRound = AddFireRound(wheel, delays);
      const AddFire heapRound = AddFireRound(heap, delays);
      if (timed) {
        wheelBest = Best(wheelBest, wheelRound);
        heapBest = Best(heapBest, heapRound);
      }
    });
    PrintAddFire(title, wheelBest, heapBest);
  }

  const auto delays = SpreadDelays(count, 60'000, 3);
  double wheelChurn = 1e300;
  double heapChurn = 1e300;
  Rounds(count, [&](WheelQueue& wheel, HeapTimerQueue& heap, bool timed) {
    // With as many live timers as delays, the timed loop replaces the whole starting set exactly
    // once.
    const double wheelRound = ChurnRound(wheel, delays, count);
    const double heapRound = ChurnRound(heap, delays, count);
    if (timed) {
      wheelChurn = std::min(wheelChurn, wheelRound);
      heapChurn = std::min(heapChurn, heapRound);
    }
  });
  std::printf("add+delete churn at %zu live timers, delays below 60 s\n", count);
  std::printf("  %-10s %12s %12s %8s\n", "ns/pair", "wheel", "heap", "ratio");
  std::printf("  %-10s %12.1f %12.1f %7.2fx\n\n", "add+delete", wheelChurn, heapChurn, heapChurn / wheelChurn);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> counts{10'000, 100'000, 1'000'000};
  if (argc > 1) {
    counts = {std::strtoul(argv[1], nullptr, 10)};
    // strtoul gives 0 for text that is not a number, so this catches that as well as a literal 0,
    // which would later be a divisor.
    if (counts.front() == 0) {
      std::fprintf(stderr, "usage: timer_wheel_bench [TIMERS]\n");
      return 2;
    }
  }
  for (const std::size_t count : counts) {
    RunSize(count);
  }
  return 0;
}
