/*
 * Checks the event pool as its callers meet it: when queued and immediate events reach handlers,
 * how subscriptions are matched, and where the pooled records go afterwards. A typical test
 * subscribes a handler under kId, fires a TestEventArgs taken from ReferencePool, calls Update and
 * compares what was delivered with an expected list. The pool's unused records are shared state
 * that outlives a test, so the tests that count them begin with ClearAll. Extra threads do nothing
 * but create and fire records; subscribing, updating, clearing and shutting down stay on the
 * test's own thread.
 */
#include "platform/framework/event_pool.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/framework/log.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

class TestEventArgs : public GameEventArgs {
 public:
  static int EventId() { return EventIdOf<TestEventArgs>(); }
  int Id() const override { return EventId(); }
  // No test fires a negative value, so reading -1 means the record has been cleared.
  void Clear() override {
    value = -1;
    text.clear();
  }
  // Sets both fields each time, because Acquire may hand back an object that was used before.
  static std::shared_ptr<TestEventArgs> Create(int value, std::string text = {}) {
    auto e = ReferencePool::Acquire<TestEventArgs>();
    e->value = value;
    e->text = std::move(text);
    return e;
  }
  int value = -1;
  std::string text;
};

class OtherEventArgs : public GameEventArgs {
 public:
  int Id() const override { return EventIdOf<OtherEventArgs>(); }
  void Clear() override {}
};

// Records every delivery as "handler:value".
struct Recorder {
  std::vector<std::string> calls;
  // The callback keeps a pointer to this recorder, so the recorder must stay alive and in place
  // while events can be delivered. The cast is unchecked, so subscribe these handlers under kId
  // alone.
  EventHandler Handler(std::string name) {
    return EventHandler::Make([this, name](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
      calls.push_back(name + ":" + std::to_string(static_cast<TestEventArgs&>(*e).value));
    });
  }
};

const int kId = TestEventArgs::EventId();

// The template and the typeid lookup must agree, so that code holding just a std::type_info
// reaches the same id.
TEST(EventIds, OnePerTypeAndUnique) {
  EXPECT_EQ(EventIdOf<TestEventArgs>(), EventIdOf(typeid(TestEventArgs)));
  EXPECT_NE(EventIdOf<TestEventArgs>(), EventIdOf<OtherEventArgs>());
  EXPECT_EQ(TestEventArgs::Create(1)->Id(), kId);
  EXPECT_GE(kId, 0x10000);
}

TEST(EventPool, QueuedFireWaitsForUpdateAndKeepsOrder) {
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, recorder.Handler("a"));
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Fire({}, TestEventArgs::Create(2));
  EXPECT_TRUE(recorder.calls.empty()) << "nothing is delivered inside Fire";
  EXPECT_EQ(pool.EventCount(), 2u);
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a:1", "a:2"}));
  EXPECT_EQ(pool.EventCount(), 0u);
}

// Holding the shared_ptr after delivery keeps the object but not its contents: the record is
// cleared and offered for reuse even while a handler still refers to it. A handler that needs the
// values later has to copy them.
TEST(EventPool, HandlersGetSenderAndRecordThenRecordIsRecycled) {
  ReferencePool::ClearAll();
  EventPool pool;
  std::shared_ptr<GameEventArgs> kept;
  std::string sender_seen;
  pool.Subscribe(kId,
                 EventHandler::Make([&](const std::any& sender, const std::shared_ptr<GameEventArgs>& e) {
                   // any_cast needs the exact stored type, which is why the sender is fired as
                   // std::string("me"); a bare literal would be stored as const char* and the cast
                   // would throw.
                   sender_seen = std::any_cast<std::string>(sender);
                   EXPECT_EQ(static_cast<TestEventArgs&>(*e).text, "payload");
                   kept = e;
                 }));
  pool.Fire(std::string("me"), TestEventArgs::Create(5, "payload"));
  pool.Update();
  EXPECT_EQ(sender_seen, "me");
  ASSERT_TRUE(kept);
  EXPECT_EQ(static_cast<TestEventArgs&>(*kept).value, -1) << "a kept record reads cleared after delivery";
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 1u);
  EXPECT_EQ(TestEventArgs::Create(6).get(), kept.get()) << "the next record reuses it";
}

TEST(EventPool, FireNowDeliversAtOnce) {
  ReferencePool::ClearAll();
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, recorder.Handler("a"));
  pool.FireNow({}, TestEventArgs::Create(3));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a:3"}));
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 1u);
}

TEST(EventPool, NoSubscriberIsNoErrorAndRecordIsReleased) {
  ReferencePool::ClearAll();
  test_support::LogCapture log;
  EventPool pool;
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Update();
  // Create takes back the record that Update has just released, so the count below is 1 and not 2.
  pool.FireNow({}, TestEventArgs::Create(2));
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 1u) << "both records went back (one reused)";
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // A null record is refused in Fire itself, at the caller, and not later during delivery.
  EXPECT_THROW(pool.Fire({}, nullptr), EventError);
}

// The handler fires 2 while 1 is being delivered. The value == 1 test keeps it from firing again
// on the second delivery.
TEST(EventPool, EventFiredDuringDeliveryWaitsForNextUpdate) {
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, EventHandler::Make([&](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                   const int value = static_cast<TestEventArgs&>(*e).value;
                   recorder.calls.push_back(std::to_string(value));
                   if (value == 1) {
                     pool.Fire({}, TestEventArgs::Create(2));
                     pool.Update();  // a nested update delivers nothing
                   }
                 }));
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"1"}));
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"1", "2"}));
}

// Changes made by a handler count at once for removals and from the next event for additions.
// During event 1, second is dropped before its turn and late is not yet called; event 2, in the
// same Update, reaches late alone.
TEST(EventPool, SubscribingAndUnsubscribingDuringDeliveryIsSafe) {
  EventPool pool;
  Recorder recorder;
  const EventHandler late = recorder.Handler("late");
  const EventHandler second = recorder.Handler("second");
  // Declared before it is assigned so that the lambda can capture it by reference and pass its own
  // handler to Unsubscribe.
  EventHandler first;
  first = EventHandler::Make([&](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
    recorder.calls.push_back("first:" + std::to_string(static_cast<TestEventArgs&>(*e).value));
    pool.Unsubscribe(kId, first);   // itself
    pool.Unsubscribe(kId, second);  // one not yet called
    pool.Subscribe(kId, late);
  });
  pool.Subscribe(kId, first);
  pool.Subscribe(kId, second);
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Fire({}, TestEventArgs::Create(2));
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"first:1", "late:2"}));
  EXPECT_EQ(pool.Count(kId), 1u);
}

TEST(EventPool, HandlerErrorIsLoggedAndDeliveryGoesOn) {
  ReferencePool::ClearAll();
  test_support::LogCapture log;
  test_support::FrameworkRoot framework;  // engine reports reach the log; its frames count repeats
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(
      kId, EventHandler::Make([](const std::any&, const std::shared_ptr<GameEventArgs>&) {
        // The text has a first line and a traceback. The first report must carry both, while the
        // later summary of repeats shows the first line only.
        throw std::runtime_error("main.lua:3: attempt to index a nil value\nstack traceback:\n\tmain.lua:3");
      }));
  pool.Subscribe(kId, recorder.Handler("after"));
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Fire({}, TestEventArgs::Create(2));
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"after:1", "after:2"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the same failure again is counted, not logged again";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "attempt to index a nil value\nstack traceback:"));
  // Both records were queued at the same time, so neither could be reused for the other and two
  // come back.
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 2u)
      << "records are released although a handler threw";
  // 150 steps of 1/60 s feed 2.5 seconds to the world, after which the summary is expected. Two
  // events failed: one was logged, so one is counted as a repeat.
  for (int frame = 0; frame < 150; ++frame) {
    framework.World().Step(1.0f / 60.0f);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "handler failed: main.lua:3: attempt to index a nil value (repeated 1 times)"));
}

// Each call of make builds a new callback, but all of them carry the address of identity, and that
// address is what Subscribe, Check and Unsubscribe compare.
TEST(EventPool, SubscriptionsAreByIdentity) {
  EventPool pool;
  int calls = 0;
  int identity = 0;
  const auto make = [&] {
    return EventHandler([&calls](const std::any&, const std::shared_ptr<GameEventArgs>&) { ++calls; },
                        &identity);
  };
  pool.Subscribe(kId, make());
  EXPECT_TRUE(pool.Check(kId, make()));
  EXPECT_THROW(pool.Subscribe(kId, make()), EventError) << "the same identity twice";
  EXPECT_THROW(pool.Subscribe(kId, nullptr), EventError);
  // Asking under another event id finds nothing and leaves the subscription under kId in place, as
  // the next line shows.
  EXPECT_FALSE(pool.Unsubscribe(EventIdOf<OtherEventArgs>(), make()));
  EXPECT_TRUE(pool.Unsubscribe(kId, make())) << "a second callback with the same identity finds it";
  EXPECT_FALSE(pool.Unsubscribe(kId, make()));
  pool.FireNow({}, TestEventArgs::Create(1));
  EXPECT_EQ(calls, 0);
}

TEST(EventPool, FireIsSafeFromOtherThreads) {
  EventPool pool;
  std::vector<int> values;
  // Handlers run inside Update, on this thread, so values needs no lock although four threads are
  // firing.
  pool.Subscribe(kId, EventHandler::Make([&](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                   values.push_back(static_cast<TestEventArgs&>(*e).value);
                 }));
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Gives each thread its own range, so a value tells who fired it: thread 2 fires 1000 to
        // 1499, and 1203 / 500 = 2.
        pool.Fire({}, TestEventArgs::Create(t * kPerThread + i));
      }
    });
  }
  // Updates while the threads are still firing, so that Fire and Update overlap, until all 4 * 500
  // = 2000 values have arrived.
  while (values.size() < static_cast<std::size_t>(kThreads * kPerThread)) {
    pool.Update();
    std::this_thread::yield();
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // Each thread's events arrive in the order that thread fired them.
  std::vector<int> last(kThreads, -1);
  // Starting from -1 lets thread 0's first value, 0, pass. The strict comparison also catches a
  // value delivered twice.
  for (int value : values) {
    EXPECT_GT(value, last[static_cast<std::size_t>(value / kPerThread)]);
    last[static_cast<std::size_t>(value / kPerThread)] = value;
  }
}

TEST(EventPool, AnEventAnotherThreadFiredFirstIsDeliveredFirst) {
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, recorder.Handler("h"));
  pool.Fire({}, TestEventArgs::Create(1));
  // Joining at once makes the order certain: 2 is queued before 3 is fired.
  std::thread([&pool] { pool.Fire({}, TestEventArgs::Create(2)); }).join();
  pool.Fire({}, TestEventArgs::Create(3));
  EXPECT_EQ(pool.EventCount(), 3u);
  pool.Update();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"h:1", "h:2", "h:3"}));
}

TEST(EventPool, ShutdownReleasesQueuedRecordsUndelivered) {
  ReferencePool::ClearAll();
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, recorder.Handler("a"));
  pool.Fire({}, TestEventArgs::Create(1));
  pool.Shutdown();
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 1u);
  // Firing after Shutdown does not throw; the event is dropped, and the subscriptions are gone as
  // well.
  pool.Fire({}, TestEventArgs::Create(2));
  pool.Update();
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(pool.Count(kId), 0u);
}

TEST(EventPool, ClearReleasesQueuedRecordsAndKeepsTheSubscriptions) {
  ReferencePool::ClearAll();
  EventPool pool;
  Recorder recorder;
  pool.Subscribe(kId, recorder.Handler("a"));
  pool.Fire({}, TestEventArgs::Create(1));
  // One record comes from this thread and one from another, so Clear must release both kinds.
  std::thread([&] { pool.Fire({}, TestEventArgs::Create(2)); }).join();
  pool.Clear();
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 2u);
  pool.Update();
  EXPECT_TRUE(recorder.calls.empty());
  pool.Fire({}, TestEventArgs::Create(3));
  pool.Update();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"a:3"});
}

TEST(EventPool, RecordsFiredFromAnotherThreadAfterShutdownAreReleased) {
  ReferencePool::ClearAll();
  EventPool pool;
  pool.Shutdown();
  // No Update follows, so the record must be released within Fire itself.
  std::thread([&pool] { pool.Fire({}, TestEventArgs::Create(1)); }).join();
  EXPECT_EQ(pool.EventCount(), 0u);
  EXPECT_EQ(ReferencePool::UnusedCount<TestEventArgs>(), 1u);
}

}  // namespace
}  // namespace framework_test
