/*
 * Formats a snapshot as one line of text: memory, number of tables, leak count.
 */
#include "lua_host/lua_memory_leak_checker_helper.hpp"

#include <sstream>

std::string LuaMemorySnapshot::ToString() const {
  std::ostringstream text;
  text << "memory " << memoryKb << " KB, " << tableSizes.size() << " tables, " << potentialLeakCount
       << " potentially leaking";
  return text.str();
}
