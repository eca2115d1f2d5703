#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

// Outcome of reading or loading one asset.
enum class LoadResourceStatus : std::uint8_t {
  Success = 0,
  NotExist = 1,
  NotReady = 2,
  DependencyError = 3,
  TypeError = 4,
  AssetError = 5,
};

// The raw bytes of one asset, or the status and message saying why not.
struct AssetBytes {
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  std::vector<std::uint8_t> bytes;
};

// Where asset bytes come from: loose files below the project folder when
// editing, the installed packs otherwise. A source is immutable once made; the
// resource manager swaps in a new one when packs change, and loads already
// queued keep the source they started with. Read may be called from any
// thread.
class AssetSource {
 public:
  virtual ~AssetSource() = default;
  virtual AssetBytes Read(std::string_view asset_name) const = 0;
};

}  // namespace framework
