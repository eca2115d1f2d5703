/*
 * Checks how records move between callers and the static ReferencePool: acquire, use, release with
 * a clear, and reuse by the next caller of the same type. The pool is shared by the whole process,
 * so the tests start with ClearAll, and those that compare statistics use a record type of their
 * own. The last two tests release on the main thread and acquire on others.
 */
#include "platform/framework/reference_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace framework_test {
namespace {

using namespace framework;

class Packet : public Reference {
 public:
  void Clear() override {
    value = -1;
    // Not reset by Clear, so a test can tell how often the record was cleared.
    ++clears;
  }
  int value = -1;
  int clears = 0;
};

class LargePacket : public Packet {
 public:
  void Clear() override {
    Packet::Clear();
    extra = 0;
  }
  int extra = 0;
};

class Holder : public Reference {
 public:
  void Clear() override {
    // The check is needed because releasing a null record throws.
    if (inner) {
      ReferencePool::Release(std::move(inner));
    }
  }
  std::shared_ptr<Reference> inner;
};

// Used by the threaded test alone, so its statistics are its own.
class WirePacket : public Packet {};
// Likewise for the test of records the main thread keeps.
class KeptPacket : public Packet {};

class ThrowingClear : public Reference {
 public:
  void Clear() override {
    if (fail) {
      throw std::runtime_error("clear failed");
    }
  }
  bool fail = true;
};

TEST(ReferencePool, ReleasedRecordIsClearedAndReused) {
  ReferencePool::ClearAll();
  auto first = ReferencePool::Acquire<Packet>();
  first->value = 7;
  Packet* address = first.get();
  ReferencePool::Release(first);
  EXPECT_EQ(first->value, -1) << "a holder after release sees the record cleared";
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 1u);

  auto second = ReferencePool::Acquire<Packet>();
  // The variable first still holds the record, so the equal address cannot come from freed memory
  // being handed out again.
  EXPECT_EQ(second.get(), address);
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 0u);
  ReferencePool::Release(second);
}

TEST(ReferencePool, RecordGoesBackToThePoolOfItsActualType) {
  ReferencePool::ClearAll();
  // Made outside the pool, which takes it all the same and files it by its dynamic type rather
  // than by the pointer's type.
  std::shared_ptr<Packet> as_base = std::make_shared<LargePacket>();
  ReferencePool::Release(as_base);
  EXPECT_EQ(ReferencePool::UnusedCount<LargePacket>(), 1u);
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 0u);
  EXPECT_NE(ReferencePool::Acquire<Packet>().get(), as_base.get());
  EXPECT_EQ(ReferencePool::Acquire<LargePacket>().get(), as_base.get());
}

TEST(ReferencePool, RefusesDoubleReleaseAndNone) {
  ReferencePool::ClearAll();
  auto record = ReferencePool::Acquire<Packet>();
  ReferencePool::Release(record);
  EXPECT_THROW(ReferencePool::Release(record), ReferencePoolError);
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 1u) << "the refused release adds nothing";
  // The second release is refused before Clear runs, so a record that is already pooled is not
  // touched.
  EXPECT_EQ(record->clears, 1);
  EXPECT_THROW(ReferencePool::Release(nullptr), ReferencePoolError);
}

TEST(ReferencePool, ClearingMayReleaseHeldRecords) {
  ReferencePool::ClearAll();
  auto holder = ReferencePool::Acquire<Holder>();
  holder->inner = ReferencePool::Acquire<Packet>();
  // The holder's Clear calls Release again from inside this Release, so the pool cannot hold a
  // non-recursive lock while it clears a record.
  ReferencePool::Release(holder);
  EXPECT_EQ(ReferencePool::UnusedCount<Holder>(), 1u);
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 1u);
}

TEST(ReferencePool, FailedClearKeepsTheRecordOut) {
  ReferencePool::ClearAll();
  auto record = ReferencePool::Acquire<ThrowingClear>();
  // A throwing Clear must leave the record counted as not released; otherwise the retry below
  // would be refused as a double release.
  EXPECT_THROW(ReferencePool::Release(record), std::runtime_error);
  EXPECT_EQ(ReferencePool::UnusedCount<ThrowingClear>(), 0u);
  record->fail = false;
  ReferencePool::Release(record);
  EXPECT_EQ(ReferencePool::UnusedCount<ThrowingClear>(), 1u);
}

TEST(ReferencePool, DroppedRecordsStayReleased) {
  ReferencePool::ClearAll();
  auto record = ReferencePool::Acquire<Packet>();
  ReferencePool::Release(record);
  ReferencePool::ClearAll();
  EXPECT_EQ(ReferencePool::UnusedCount<Packet>(), 0u);
  // The released mark outlasts the pool's hold on the record: ClearAll forgets the record but does
  // not make it releasable again.
  EXPECT_THROW(ReferencePool::Release(record), ReferencePoolError);
}

TEST(ReferencePool, ThreadsAcquireWhileTheMainThreadReleases) {
  ReferencePool::ClearAll();
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::mutex mutex;
  std::vector<std::shared_ptr<WirePacket>> handed_over;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto record = ReferencePool::Acquire<WirePacket>();
        // Threads dirty the value just below, so a reused record shows -1 only if its clearing is
        // visible to the acquiring thread.
        EXPECT_EQ(record->value, -1);
        record->value = t;
        std::lock_guard lock(mutex);
        handed_over.push_back(std::move(record));
      }
      ++done;
    });
  }
  int released = 0;
  // The order of the two tests matters. The list is read here without the lock, which happens only
  // once done has reached kThreads, when no thread pushes any more.
  while (done.load() < kThreads || !handed_over.empty()) {
    std::vector<std::shared_ptr<WirePacket>> batch;
    {
      std::lock_guard lock(mutex);
      // Swapping keeps the lock short: the releases below run without it, and the threads can go
      // on pushing.
      batch.swap(handed_over);
    }
    for (auto& record : batch) {
      ReferencePool::Release(record);
      ++released;
    }
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(released, kThreads * kPerThread);
  // Without this flag a type name spelled differently would match nothing, and the checks in the
  // loop would pass unseen.
  bool found = false;
  for (const auto& info : ReferencePool::GetAllInfos()) {
    if (info.type_name == "framework_test::(anonymous namespace)::WirePacket") {
      found = true;
      EXPECT_EQ(info.using_, 0u);
      EXPECT_EQ(info.unused, info.added) << "every record made is back in the pool";
      EXPECT_EQ(info.released, static_cast<std::size_t>(kThreads * kPerThread));
    }
  }
  EXPECT_TRUE(found);
}

// Records released on the main thread must reach threads that acquire: a
// network thread filling events that the main thread releases would
// otherwise make new records forever.
TEST(ReferencePool, RecordsTheMainThreadKeepsReachOtherThreads) {
  ReferencePool::ClearAll();
  constexpr int kRecords = 10000;
  std::vector<std::shared_ptr<KeptPacket>> records;
  for (int i = 0; i < kRecords; ++i) {
    records.push_back(ReferencePool::Acquire<KeptPacket>());
  }
  for (auto& record : records) {
    ReferencePool::Release(std::move(record));
  }
  EXPECT_EQ(ReferencePool::UnusedCount<KeptPacket>(), static_cast<std::size_t>(kRecords));
  std::thread([] {
    // Keeps what was acquired until the thread ends, so each of the 2500 calls needs another
    // record.
    std::vector<std::shared_ptr<KeptPacket>> taken;
    for (int i = 0; i < kRecords / 4; ++i) {
      taken.push_back(ReferencePool::Acquire<KeptPacket>());
    }
  }).join();
  for (const auto& info : ReferencePool::GetAllInfos()) {
    if (info.type_name == "framework_test::(anonymous namespace)::KeptPacket") {
      // With 10000 pooled records and 2500 taken, a count above 10000 would mean the thread made
      // new ones. Acquisitions add up to 12500, and the 2500 dropped without a release still count
      // as in use.
      EXPECT_EQ(info.added, static_cast<std::size_t>(kRecords)) << "the thread reused kept records";
      EXPECT_EQ(info.acquired, static_cast<std::size_t>(kRecords + kRecords / 4));
      EXPECT_EQ(info.using_, static_cast<std::size_t>(kRecords / 4)) << "the thread dropped its records unreleased";
    }
  }
}

}  // namespace
}  // namespace framework_test
