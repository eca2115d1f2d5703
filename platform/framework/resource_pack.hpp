#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/bytes.hpp"

namespace framework {

// Where one asset lies in its pack.
struct PackEntry {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// A pack as installed: "BRPK", format, asset count, then per asset its name,
// offset from the start of the pack and length, then the assets' bytes.
struct PackIndex {
  static constexpr std::uint16_t kFormat = 1;
  std::map<std::string, PackEntry, std::less<>> entries;
};

// The pack of ASSETS (name, bytes), in their order. Throws ResourceFormatError
// for a bad or repeated asset name.
base::Bytes BuildPack(const std::vector<std::pair<std::string, base::Bytes>>& assets);
// The index of a whole pack of PACK_LENGTH bytes, given its first bytes (at
// least the index). Throws ResourceFormatError for a wrong magic or format,
// a cut index, a bad or repeated name, or an asset outside the pack or
// overlapping the index.
PackIndex ReadPackIndex(base::ByteSpan head, std::uint64_t pack_length);

}  // namespace framework
