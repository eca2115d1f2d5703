#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/reference_pool.hpp"

namespace Brem {

// One KCP message or datagram, kept in the reference pool between uses.
class KcpBuffer final : public framework::Reference {
 public:
  void Clear() override { bytes.clear(); }
  std::vector<std::uint8_t> bytes;
};

}  // namespace Brem
