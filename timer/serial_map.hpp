#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Brem {

// Records under 32-bit serial numbers.
//
// Serial numbers are handed out in sequence, so an open-addressing table
// indexed by the number itself keeps the live ones apart without hashing and
// finds each in one probe. Collisions are ordered by distance from home
// (Robin Hood), so a search stops at the first entry closer to its home than
// the probe, and removal shifts only displaced entries back.
//
// Records live in blocks that are reused, never moved and kept until the map
// is destroyed: a record stays valid while it is detached, and adding and
// ending timers costs no allocation once the blocks are there.
template <class T>
class SerialMap {
 public:
  SerialMap() = default;
  SerialMap(const SerialMap&) = delete;
  SerialMap& operator=(const SerialMap&) = delete;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  T* find(std::int32_t key) const noexcept {
    const std::size_t i = Locate(key);
    return i == kAbsent ? nullptr : entries_[i].value;
  }
  bool contains(std::int32_t key) const noexcept { return Locate(key) != kAbsent; }

  // Starts fetching the entry of `key` into the cache.
  void prefetch(std::int32_t key) const noexcept {
    if (!entries_.empty()) {
      __builtin_prefetch(&entries_[Home(key)]);
    }
  }

  // A fresh record under a key not yet present; null when the key is taken.
  T* emplace(std::int32_t key) {
    if ((size_ + 1) * 2 > entries_.size()) {
      Grow();
    }
    // One probe both finds the key taken and finds where it goes.
    std::size_t i = Home(key);
    std::size_t distance = 0;
    for (; entries_[i].value != nullptr; i = Next(i), ++distance) {
      if (entries_[i].key == key) {
        return nullptr;
      }
      if (Distance(i) < distance) {
        break;
      }
    }
    if (spare_.empty()) {
      AddBlock();
    }
    T* record = spare_.back();
    spare_.pop_back();
    // Spares come back in whatever order records were freed.
    if (spare_.size() > kFetchAhead) {
      __builtin_prefetch(spare_[spare_.size() - kFetchAhead]);
    }
    PlaceFrom(i, distance, Entry{key, record});
    ++size_;
    return record;
  }

  // Removes the key; the record stays valid until it is recycled.
  T* detach(std::int32_t key) noexcept {
    std::size_t hole = Locate(key);
    if (hole == kAbsent) {
      return nullptr;
    }
    T* record = entries_[hole].value;
    entries_[hole].value = nullptr;
    --size_;
    for (std::size_t i = Next(hole); entries_[i].value != nullptr && Distance(i) > 0; i = Next(i)) {
      entries_[hole] = entries_[i];
      entries_[i].value = nullptr;
      hole = i;
    }
    return record;
  }

  // Resets a detached record and returns it to the spares.
  void recycle(T* record) noexcept {
    std::destroy_at(record);
    std::construct_at(record);
    spare_.push_back(record);  // never reallocates: reserved per block
  }

  bool erase(std::int32_t key) noexcept {
    T* record = detach(key);
    if (record != nullptr) {
      recycle(record);
    }
    return record != nullptr;
  }

  // Recycles every record still under a key; detached ones are left alone.
  void clear() noexcept {
    for (Entry& entry : entries_) {
      if (entry.value != nullptr) {
        recycle(entry.value);
        entry.value = nullptr;
      }
    }
    size_ = 0;
  }

 private:
  struct Entry {
    std::int32_t key = 0;
    T* value = nullptr;  // none: a free entry
  };

  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
  static constexpr std::size_t kFetchAhead = 8;

  std::size_t Mask() const noexcept { return entries_.size() - 1; }
  std::size_t Home(std::int32_t key) const noexcept { return static_cast<std::uint32_t>(key) & Mask(); }
  std::size_t Next(std::size_t i) const noexcept { return (i + 1) & Mask(); }
  std::size_t Distance(std::size_t i) const noexcept { return (i - Home(entries_[i].key)) & Mask(); }

  std::size_t Locate(std::int32_t key) const noexcept {
    if (entries_.empty()) {
      return kAbsent;
    }
    for (std::size_t i = Home(key), distance = 0;; i = Next(i), ++distance) {
      const Entry& entry = entries_[i];
      if (entry.value == nullptr || Distance(i) < distance) {
        return kAbsent;
      }
      if (entry.key == key) {
        return i;
      }
    }
  }

  // Puts an entry whose key is absent, displacing entries nearer their home.
  void Place(Entry entry) noexcept { PlaceFrom(Home(entry.key), 0, entry); }

  // Goes on placing from entry i, `distance` past the entry's home.
  void PlaceFrom(std::size_t i, std::size_t distance, Entry entry) noexcept {
    for (;; i = Next(i), ++distance) {
      if (entries_[i].value == nullptr) {
        entries_[i] = entry;
        return;
      }
      const std::size_t resident = Distance(i);
      if (resident < distance) {
        std::swap(entries_[i], entry);
        distance = resident;
      }
    }
  }

  void Grow() {
    std::vector<Entry> old(entries_.empty() ? 16 : entries_.size() * 2);
    old.swap(entries_);
    for (const Entry& entry : old) {
      if (entry.value != nullptr) {
        Place(entry);
      }
    }
  }

  // Blocks double the capacity, so a handful of timers costs little.
  void AddBlock() {
    const std::size_t count = std::max<std::size_t>(capacity_, 64);
    spare_.reserve(capacity_ + count);
    blocks_.push_back(std::make_unique<T[]>(count));
    capacity_ += count;
    for (std::size_t i = count; i > 0; --i) {
      spare_.push_back(&blocks_.back()[i - 1]);
    }
  }

  std::vector<Entry> entries_;  // a power of two in size, at most half full
  std::size_t size_ = 0;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::vector<T*> spare_;
  std::size_t capacity_ = 0;
};

}  // namespace Brem
