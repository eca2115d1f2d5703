#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace framework {

class ReferencePool;
namespace detail {
struct TypePool;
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
    if (auto record = Take(pool)) {
      return std::static_pointer_cast<T>(std::move(record));
    }
    auto fresh = std::make_shared<T>();
    Adopt(pool, *fresh);
    return fresh;
  }

  // Clears the record and keeps it for the pool of its actual type. Throws
  // ReferencePoolError for none and for a record that is already released.
  static void Release(std::shared_ptr<Reference> record);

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
  static detail::TypePool& PoolOf(std::type_index type);
  // Null when the pool is empty; counts the acquisition either way.
  static std::shared_ptr<Reference> Take(detail::TypePool& pool);
  static void Adopt(detail::TypePool& pool, Reference& record);
};

}  // namespace framework
