#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Brem {

// Files packed inside the application package, by path relative to the
// package's asset root, read through the platform's asset helper class. The
// helper is opened on first use and kept for the process.
class AndroidUtility {
 public:
  static bool IsAssetExists(std::string_view path);
  static std::string GetAssetString(std::string_view path);
  static std::vector<std::uint8_t> GetAssetBytes(std::string_view path);
};

}  // namespace Brem
