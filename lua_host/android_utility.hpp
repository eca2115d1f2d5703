#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace Brem {

// Files packed inside the application package, by path relative to the
// package's asset root, read through the platform's asset helper class. The
// helper is opened on first use and kept for the process.
class AndroidUtility {
 public:
  static bool IsAssetExists(std::string_view path);
  static std::string GetAssetString(std::string_view path);
  static base::Bytes GetAssetBytes(std::string_view path);
};

// The package asset at PATH through the same helper, or none when it is
// missing, in one lookup (the script loader's streaming source).
std::optional<base::Bytes> ReadPackageAsset(std::string_view path);

}  // namespace Brem
