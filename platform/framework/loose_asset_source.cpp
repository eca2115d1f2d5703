#include "platform/framework/loose_asset_source.hpp"

#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"

namespace framework {

AssetBytes LooseAssetSource::Read(std::string_view asset_name) const {
  const std::string quoted = "\"" + std::string(asset_name) + "\"";
  if (asset_name.empty()) {
    return {LoadResourceStatus::NotExist, "an asset name is empty", {}};
  }
  std::filesystem::path path;
  try {
    path = engine::JoinInside(root_, asset_name);
  } catch (const std::invalid_argument& refused) {
    return {LoadResourceStatus::NotExist, "the asset name " + quoted + " is refused: " + refused.what(), {}};
  }
  try {
    std::optional<base::Bytes> bytes = base::ReadFileIfPresent(path);
    if (!bytes) {
      return {LoadResourceStatus::NotExist, "no asset is named " + quoted, {}};
    }
    return {LoadResourceStatus::Success, {}, std::move(*bytes)};
  } catch (const std::system_error& failed) {
    return {LoadResourceStatus::AssetError, "the asset " + quoted + " cannot be read: " + failed.what(), {}};
  }
}

}  // namespace framework
