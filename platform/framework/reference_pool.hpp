#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/thread_identity.hpp"

namespace framework {

class Reference;

namespace detail {

// A count that one side writes alone: plain loads and stores, no locked
// instruction, and other threads may still read it.
class Tally {
 public:
  void Add() noexcept { value_.store(value_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  void Set(std::size_t n) noexcept { value_.store(n, std::memory_order_relaxed); }
  std::size_t Get() const noexcept { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> value_{0};
};

struct Counts {
  Tally acquired;
  Tally released;
  Tally added;
};

struct TypePool {
  std::string type_name;
  // The main thread's: used by it alone, without a lock.
  std::vector<std::shared_ptr<Reference>> main_unused;
  Tally main_unused_size;
  Counts main_counts;
  // Guarded by the pools' mutex.
  std::vector<std::shared_ptr<Reference>> unused;
  Counts shared_counts;
};

// The thread that ran static initialization, which is the one that runs
// main; none until then.
extern const void* const main_thread;

}  // namespace detail

// A record that travels through the reference pool. Clear() puts it back into
// the state of a new record; the pool calls it on release.
class Reference {
 public:
  Reference() = default;
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  virtual ~Reference() = default;

  virtual void Clear() = 0;

 private:
  friend class ReferencePool;
  // The pool of its actual type, once known. Written before the record is
  // handed out, or by the one release that won in_pool_.
  detail::TypePool* pool_ = nullptr;
  // Set by the release that puts the record back; a second release loses.
  std::atomic<bool> in_pool_{false};
};

// A release the pool refuses: none, or a record already in the pool.
class ReferencePoolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Per-type pools of cleared records, shared by the whole process. Acquire and
// release are thread-safe: network threads acquire records, the main thread
// releases them after delivery. Records are shared: whoever still holds one
// after its release keeps valid memory and sees it cleared or reused, never
// freed.
//
// The main thread (the one that runs main) keeps records it releases in a
// list of its own, taken without a lock; past a bound it hands half of them
// to the list the other threads share.
class ReferencePool {
 public:
  struct Info {
    std::string type_name;
    std::size_t unused = 0;    // cleared records waiting in the pool
    std::size_t using_ = 0;    // acquired and not yet released
    std::size_t acquired = 0;  // acquisitions since start
    std::size_t released = 0;  // releases since start
    std::size_t added = 0;     // records created for an empty pool
  };

  // A cleared record of type T: one released earlier, or a new one.
  template <class T>
  requires(std::is_base_of_v<Reference, T>&&
               std::is_default_constructible_v<T>) static std::shared_ptr<T> Acquire() {
    static detail::TypePool& pool = PoolOf(typeid(T));
    // Inline: the main thread's acquisition is the hottest path.
    if (engine::ThisThread() == detail::main_thread && !pool.main_unused.empty()) {
      pool.main_counts.acquired.Add();
      std::shared_ptr<Reference> record = std::move(pool.main_unused.back());
      pool.main_unused.pop_back();
      pool.main_unused_size.Set(pool.main_unused.size());
      record->in_pool_.store(false, std::memory_order_relaxed);
      return std::static_pointer_cast<T>(std::move(record));
    }
    if (auto record = Take(pool)) {
      return std::static_pointer_cast<T>(std::move(record));
    }
    auto fresh = std::make_shared<T>();
    Adopt(pool, *fresh);
    return fresh;
  }

  // Clears the record and keeps it for the pool of its actual type. Throws
  // ReferencePoolError for none and for a record that is already released.
  static void Release(std::shared_ptr<Reference> record) {
    // Inline: the main thread's release of a record the pool knows, with
    // room in its list, is the hottest path; everything else goes on.
    if (record && record->pool_ != nullptr && engine::ThisThread() == detail::main_thread &&
        record->pool_->main_unused.size() < kMainListBound &&
        !record->in_pool_.exchange(true, std::memory_order_acq_rel)) {
      try {
        record->Clear();
      } catch (...) {
        record->in_pool_.store(false);
        throw;
      }
      detail::TypePool& pool = *record->pool_;
      pool.main_counts.released.Add();
      pool.main_unused.push_back(std::move(record));
      pool.main_unused_size.Set(pool.main_unused.size());
      return;
    }
    ReleaseSlowly(std::move(record));
  }

  template <class T>
  static std::size_t UnusedCount() {
    return UnusedCount(typeid(T));
  }
  static std::size_t UnusedCount(std::type_index type);
  static std::vector<Info> GetAllInfos();
  // Drops every pooled record (records still held elsewhere stay valid).
  // Called off the main thread it drops the shared records only.
  static void ClearAll();

 private:
  // The main thread's list stays under this; past it half goes to the shared one.
  static constexpr std::size_t kMainListBound = 4096;

  static void ReleaseSlowly(std::shared_ptr<Reference> record);
  static detail::TypePool& PoolOf(std::type_index type);
  // Null when the pool is empty; counts the acquisition either way.
  static std::shared_ptr<Reference> Take(detail::TypePool& pool);
  static void Adopt(detail::TypePool& pool, Reference& record);
};

}  // namespace framework
