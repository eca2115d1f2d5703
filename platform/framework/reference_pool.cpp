/*
 * Keeps released records by type and hands them out again. Each type's pool has two lists: one the
 * main thread uses without a lock, and one shared under a single mutex. Take looks in the main
 * thread's list first when called there, then in the shared one; ReleaseSlowly clears a record and
 * puts it on the list of the calling side. Counts are split the same way, so each side writes its
 * own and queries add them up.
 */
#include "platform/framework/reference_pool.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/engine/thread_identity.hpp"
#include "platform/framework/type_name.hpp"

namespace framework {

namespace {

bool OnMainThread() noexcept {
  return engine::ThisThread() == detail::main_thread;
}

}  // namespace

// Taken during static initialization.
const void* const detail::main_thread = engine::ThisThread();

using detail::Tally;
using detail::TypePool;

namespace {

// One lock for every shared list: acquisitions and releases off the main
// thread are short.
struct Pools {
  std::mutex mutex;
  // Entries stay for the life of the process, even through ClearAll, because records and Acquire's
  // static reference hold the addresses of these pools.
  std::unordered_map<std::type_index, std::unique_ptr<TypePool>> by_type;
};

Pools& State() {
  static Pools pools;
  return pools;
}

// The caller must hold the mutex, as a first request for a type inserts its pool into the map.
TypePool& PoolLocked(Pools& pools, std::type_index type) {
  auto& slot = pools.by_type[type];
  if (!slot) {
    slot = std::make_unique<TypePool>();
    slot->type_name = DemangledName(type);
  }
  return *slot;
}

std::size_t Sum(const Tally& a, const Tally& b) noexcept {
  return a.Get() + b.Get();
}

// Uses the published size of the main thread's list, since that vector may change without a lock
// while another thread asks. The caller holds the mutex for the shared list.
std::size_t UnusedOf(const TypePool& pool) noexcept {
  return pool.unused.size() + pool.main_unused_size.Get();
}

// Main thread only.
void KeepOnMainThread(Pools& pools, TypePool& pool, std::shared_ptr<Reference> record, std::size_t bound) {
  pool.main_unused.push_back(std::move(record));
  if (pool.main_unused.size() > bound) {
    // With a bound of 4096, the 4097th record leaves 2048 here and moves 2049 to the shared list.
    // Moving many at once means the lock is not needed again for the next releases.
    const auto half = pool.main_unused.begin() + static_cast<std::ptrdiff_t>(bound / 2);
    std::lock_guard lock(pools.mutex);
    std::move(half, pool.main_unused.end(), std::back_inserter(pool.unused));
    pool.main_unused.erase(half, pool.main_unused.end());
  }
  pool.main_unused_size.Set(pool.main_unused.size());
}

}  // namespace

TypePool& ReferencePool::PoolOf(std::type_index type) {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  return PoolLocked(pools, type);
}

// A null result tells Acquire to create a record, which is already counted here as acquired and
// added.
std::shared_ptr<Reference> ReferencePool::Take(TypePool& pool) {
  std::shared_ptr<Reference> record;
  if (OnMainThread()) {
    pool.main_counts.acquired.Add();
    if (!pool.main_unused.empty()) {
      record = std::move(pool.main_unused.back());
      pool.main_unused.pop_back();
      pool.main_unused_size.Set(pool.main_unused.size());
    } else {
      std::lock_guard lock(State().mutex);
      if (!pool.unused.empty()) {
        record = std::move(pool.unused.back());
        pool.unused.pop_back();
      }
    }
    if (!record) {
      pool.main_counts.added.Add();
      return nullptr;
    }
  } else {
    std::lock_guard lock(State().mutex);
    pool.shared_counts.acquired.Add();
    if (pool.unused.empty()) {
      pool.shared_counts.added.Add();
      return nullptr;
    }
    record = std::move(pool.unused.back());
    pool.unused.pop_back();
  }
  // Marks the record as handed out; if the flag stayed set, its next release would be refused.
  record->in_pool_.store(false, std::memory_order_relaxed);
  return record;
}

// Storing the pool in a new record lets its release skip the lookup by type.
void ReferencePool::Adopt(TypePool& pool, Reference& record) {
  std::lock_guard lock(State().mutex);
  record.pool_ = &pool;
}

// Handles what the inline Release passes on: a null record, one without a known pool, one already
// released, a full main list, or a call from another thread.
void ReferencePool::ReleaseSlowly(std::shared_ptr<Reference> record) {
  if (!record) {
    throw ReferencePoolError("cannot release a null record to the reference pool");
  }
  auto& pools = State();
  // The exchange lets just one of several concurrent releases go on; the others see true and
  // throw.
  if (record->in_pool_.exchange(true, std::memory_order_acq_rel)) {
    throw ReferencePoolError("record of type " + DemangledName(typeid(*record)) +
                             " is already released to the reference pool");
  }
  // A record not made by Acquire has no pool yet and gets the one of its dynamic type.
  if (record->pool_ == nullptr) {
    std::lock_guard lock(pools.mutex);
    record->pool_ = &PoolLocked(pools, typeid(*record));
  }
  try {
    // Outside the lock: clearing one record may release others it holds.
    record->Clear();
  } catch (...) {
    // A record whose Clear threw is not pooled or counted, and the reset flag lets its holder
    // release it again.
    record->in_pool_.store(false);
    throw;
  }
  TypePool* pool = record->pool_;
  if (OnMainThread()) {
    pool->main_counts.released.Add();
    KeepOnMainThread(pools, *pool, std::move(record), kMainListBound);
    return;
  }
  std::lock_guard lock(pools.mutex);
  pool->shared_counts.released.Add();
  pool->unused.push_back(std::move(record));
}

std::size_t ReferencePool::UnusedCount(std::type_index type) {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  // Uses find so that asking about an unknown type does not create a pool for it.
  const auto found = pools.by_type.find(type);
  return found == pools.by_type.end() ? 0 : UnusedOf(*found->second);
}

std::vector<ReferencePool::Info> ReferencePool::GetAllInfos() {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  std::vector<Info> infos;
  infos.reserve(pools.by_type.size());
  for (const auto& [type, pool] : pools.by_type) {
    const std::size_t acquired = Sum(pool->main_counts.acquired, pool->shared_counts.acquired);
    const std::size_t released = Sum(pool->main_counts.released, pool->shared_counts.released);
    // Records made outside Acquire can be released too, so releases may exceed acquisitions: 3
    // acquired and 5 released shows 0 in use, not a wrapped huge number.
    infos.push_back({pool->type_name, UnusedOf(*pool), acquired > released ? acquired - released : 0,
                     acquired, released, Sum(pool->main_counts.added, pool->shared_counts.added)});
  }
  return infos;
}

void ReferencePool::ClearAll() {
  auto& pools = State();
  const bool main = OnMainThread();
  // Declared outside the locked block so the records outlive the lock. The mutex is not recursive,
  // so a destructor that released a record under it would lock it a second time.
  std::vector<std::shared_ptr<Reference>> dropped;
  {
    std::lock_guard lock(pools.mutex);
    for (auto& [type, pool] : pools.by_type) {
      // They stay marked as released: a holder that releases one again is refused.
      std::move(pool->unused.begin(), pool->unused.end(), std::back_inserter(dropped));
      pool->unused.clear();
      // Other threads must leave the main thread's list alone, because its owner changes it
      // without the mutex.
      if (main) {
        std::move(pool->main_unused.begin(), pool->main_unused.end(), std::back_inserter(dropped));
        pool->main_unused.clear();
        pool->main_unused_size.Set(0);
      }
    }
  }
  // Destroyed outside the lock: a record's destructor may release others.
}

}  // namespace framework
