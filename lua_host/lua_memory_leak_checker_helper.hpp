#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// A snapshot of the Lua environment's tables: memory in use and the size of
// each table by identity, with the count of tables that kept growing.
struct LuaMemorySnapshot {
  std::int64_t memoryKb = 0;
  std::map<const void*, std::int64_t> tableSizes;
  std::int32_t potentialLeakCount = 0;

  std::string ToString() const;
};

// The scripts' memory-diagnostics facade. Checking is switched off: starting
// and running a check do nothing, so no snapshot is ever taken and every query
// answers "no data".
class LuaMemoryLeakCheckerHelper {
 public:
  static inline std::shared_ptr<LuaMemorySnapshot> data;

  static void StartMemoryLeakCheck() {}
  static void MemoryLeakCheck() {}
  static std::string MemoryLeakReport() { return "null"; }
  static void StopMemoryLeakCheck() { data.reset(); }

  static std::int32_t PotentialLeakCount() { return data ? data->potentialLeakCount : 0; }
  static std::string MemoryTableString() { return data ? data->ToString() : "null"; }
};
