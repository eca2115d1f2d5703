// Packs are read from disk after download: any bytes are an index whose every
// asset lies inside the pack, or a ResourceFormatError, never a crash.
#include <cstddef>
#include <cstdint>

#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const framework::PackIndex index = framework::ReadPackIndex(base::ByteSpan(data, size), size);
    for (const auto& [name, entry] : index.entries) {
      if (entry.offset > size || entry.length > size - entry.offset) {
        __builtin_trap();
      }
      volatile std::uint8_t last = entry.length > 0 ? data[entry.offset + entry.length - 1] : 0;
      (void)last;
    }
  } catch (const framework::ResourceFormatError&) {
  }
  return 0;
}
