// Script bundles come from resource packs on disk or from a download.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "lua_host/script_bundle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Brem::ScriptBundle::Table table;
  try {
    Brem::ScriptBundle::Read({data, size}, table);
  } catch (const std::runtime_error&) {
    // A damaged bundle is refused with an error; that is the expected outcome.
  }
  return 0;
}
