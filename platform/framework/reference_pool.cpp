#include "platform/framework/reference_pool.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "platform/framework/type_name.hpp"

namespace framework {

namespace detail {
struct TypePool {
  std::string type_name;
  std::vector<std::shared_ptr<Reference>> unused;
  std::size_t using_ = 0;
  std::size_t acquired = 0;
  std::size_t released = 0;
  std::size_t added = 0;
};
}  // namespace detail

using detail::TypePool;

namespace {

// One lock for every pool: acquisitions and releases are short, and a record's
// flags are checked against the pool they belong to under the same lock.
struct Pools {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::unique_ptr<TypePool>> by_type;
};

Pools& State() {
  static Pools pools;
  return pools;
}

TypePool& PoolLocked(Pools& pools, std::type_index type) {
  auto& slot = pools.by_type[type];
  if (!slot) {
    slot = std::make_unique<TypePool>();
    slot->type_name = DemangledName(type);
  }
  return *slot;
}

}  // namespace

TypePool& ReferencePool::PoolOf(std::type_index type) {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  return PoolLocked(pools, type);
}

std::shared_ptr<Reference> ReferencePool::Take(TypePool& pool) {
  std::lock_guard lock(State().mutex);
  ++pool.acquired;
  ++pool.using_;
  if (pool.unused.empty()) {
    ++pool.added;
    return nullptr;
  }
  auto record = std::move(pool.unused.back());
  pool.unused.pop_back();
  record->in_pool_ = false;
  return record;
}

void ReferencePool::Adopt(TypePool& pool, Reference& record) {
  std::lock_guard lock(State().mutex);
  record.pool_ = &pool;
}

void ReferencePool::Release(std::shared_ptr<Reference> record) {
  if (!record) {
    throw ReferencePoolError("cannot release a null record to the reference pool");
  }
  auto& pools = State();
  if (record->in_pool_.exchange(true)) {
    throw ReferencePoolError("record of type " + DemangledName(typeid(*record)) +
                             " is already released to the reference pool");
  }
  if (record->pool_ == nullptr) {
    std::lock_guard lock(pools.mutex);
    record->pool_ = &PoolLocked(pools, typeid(*record));
  }
  try {
    // Outside the lock: clearing one record may release others it holds.
    record->Clear();
  } catch (...) {
    record->in_pool_.store(false);
    throw;
  }
  TypePool* pool = record->pool_;
  std::lock_guard lock(pools.mutex);
  ++pool->released;
  if (pool->using_ > 0) {
    --pool->using_;
  }
  pool->unused.push_back(std::move(record));
}

std::size_t ReferencePool::UnusedCount(std::type_index type) {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  const auto found = pools.by_type.find(type);
  return found == pools.by_type.end() ? 0 : found->second->unused.size();
}

std::vector<ReferencePool::Info> ReferencePool::GetAllInfos() {
  auto& pools = State();
  std::lock_guard lock(pools.mutex);
  std::vector<Info> infos;
  infos.reserve(pools.by_type.size());
  for (const auto& [type, pool] : pools.by_type) {
    infos.push_back(
        {pool->type_name, pool->unused.size(), pool->using_, pool->acquired, pool->released, pool->added});
  }
  return infos;
}

void ReferencePool::ClearAll() {
  auto& pools = State();
  std::vector<std::shared_ptr<Reference>> dropped;
  {
    std::lock_guard lock(pools.mutex);
    for (auto& [type, pool] : pools.by_type) {
      // They stay marked as released: a holder that releases one again is refused.
      std::move(pool->unused.begin(), pool->unused.end(), std::back_inserter(dropped));
      pool->unused.clear();
    }
  }
  // Destroyed outside the lock: a record's destructor may release others.
}

}  // namespace framework
