#pragma once

#include <cstdint>

namespace Brem {

// Crypt mode of every channel's packets; any value other than HASH means None.
enum class NetCryptMode : std::int32_t {
  None = 0,
  HASH = 1,
};

}  // namespace Brem
