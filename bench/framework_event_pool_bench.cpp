// The event pool's queued fire and dispatch against a plain vector of
// callbacks: both queue the same events, deliver them once per "frame" to the
// same number of handlers doing the same work, and are timed in the same run.
// The pool also acquires and recycles its records, locks its queue and keeps
// delivery safe against handlers that change subscriptions.
//
//   framework_event_pool_bench [EVENTS_PER_FRAME] [FRAMES] [HANDLERS]
//   (defaults 1000, 2000, 4)

#include <any>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/event_pool.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class BenchEventArgs : public framework::GameEventArgs {
 public:
  int Id() const override { return framework::EventIdOf<BenchEventArgs>(); }
  void Clear() override { value = 0; }
  std::int64_t value = 0;
};

struct Options {
  int events = 1000;
  int frames = 2000;
  int handlers = 4;
};

std::int64_t sink = 0;

double RunPool(const Options& options) {
  framework::EventPool pool;
  const int id = framework::EventIdOf<BenchEventArgs>();
  for (int h = 0; h < options.handlers; ++h) {
    pool.Subscribe(id, framework::EventHandler::Make(
                           [](const std::any&, const std::shared_ptr<framework::GameEventArgs>& e) {
                             sink += static_cast<const BenchEventArgs&>(*e).value;
                           }));
  }
  const auto start = Clock::now();
  for (int frame = 0; frame < options.frames; ++frame) {
    for (int i = 0; i < options.events; ++i) {
      auto e = framework::ReferencePool::Acquire<BenchEventArgs>();
      e->value = i;
      pool.Fire({}, std::move(e));
    }
    pool.Update();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The baseline: events kept by value in a vector, handlers in a vector of
// std::function, dispatched in a loop.
double RunVector(const Options& options) {
  struct Event {
    std::any sender;
    std::int64_t value;
  };
  std::vector<std::function<void(const std::any&, const Event&)>> handlers;
  for (int h = 0; h < options.handlers; ++h) {
    handlers.emplace_back([](const std::any&, const Event& e) { sink += e.value; });
  }
  std::vector<Event> queue;
  std::vector<Event> delivering;
  const auto start = Clock::now();
  for (int frame = 0; frame < options.frames; ++frame) {
    for (int i = 0; i < options.events; ++i) {
      queue.push_back({{}, i});
    }
    delivering.swap(queue);
    for (const Event& e : delivering) {
      for (const auto& handler : handlers) {
        handler(e.sender, e);
      }
    }
    delivering.clear();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Argument(int argc, char** argv, int index, int fallback) {
  if (argc <= index) {
    return fallback;
  }
  const int value = std::atoi(argv[index]);
  return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.events = Argument(argc, argv, 1, options.events);
  options.frames = Argument(argc, argv, 2, options.frames);
  options.handlers = Argument(argc, argv, 3, options.handlers);
  const double events = static_cast<double>(options.events) * options.frames;

  RunPool({options.events, 10, options.handlers});  // warm the record pool and caches
  RunVector({options.events, 10, options.handlers});
  const double pool_seconds = RunPool(options);
  const double vector_seconds = RunVector(options);

  const double pool_ns = pool_seconds * 1e9 / events;
  const double vector_ns = vector_seconds * 1e9 / events;
  std::printf("events: %d per frame x %d frames, %d handlers each\n", options.events, options.frames,
              options.handlers);
  std::printf("event pool (queued fire + update): %8.1f ns per event\n", pool_ns);
  std::printf("vector of callbacks (baseline):    %8.1f ns per event\n", vector_ns);
  std::printf("ratio (event pool / baseline):     %8.2f\n", pool_ns / vector_ns);
  return sink == 42 ? 1 : 0;  // keeps the handlers' work observable
}
