/*
 * Gives each type an id by hashing its name into the range from kFirstId to 0x7fffffff and moving
 * to the next free slot on a clash. One mutex guards the shared allocator, so threads may ask at
 * the same time.
 */
#include "platform/framework/game_event_args.hpp"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/framework/type_name.hpp"

namespace framework {

namespace {

// Ids stay at or above this, clear of small hand-picked ones.
constexpr std::uint32_t kFirstId = 0x10000;

struct Allocator {
  std::mutex mutex;
  std::unordered_map<std::type_index, int> by_type;
  std::unordered_set<int> taken;
};

std::uint32_t Fnv1a(const std::string& text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    // The cast keeps a negative char from being sign-extended into the upper bits of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

int EventIdOf(std::type_index type) {
  static Allocator allocator;
  std::lock_guard lock(allocator.mutex);
  if (const auto found = allocator.by_type.find(type); found != allocator.by_type.end()) {
    return found->second;
  }
  // That makes 0x7fff0000 slots; the last, 0x7ffeffff, gives id 0x7fffffff, still a positive int.
  constexpr std::uint32_t kRange = 0x7fffffffu - kFirstId + 1;
  std::uint32_t slot = Fnv1a(DemangledName(type)) % kRange;
  // After a clash the id depends on which type asked first, so it may differ between runs.
  while (allocator.taken.contains(static_cast<int>(kFirstId + slot))) {
    slot = (slot + 1) % kRange;
  }
  const int id = static_cast<int>(kFirstId + slot);
  allocator.taken.insert(id);
  allocator.by_type.emplace(type, id);
  return id;
}

}  // namespace framework
