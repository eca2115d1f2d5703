/*
 * Builds asset paths by putting a name into fixed folder patterns, and does two small file chores:
 * dropping a byte-order mark and saving text.
 */
#include "lua_host/asset_utility.hpp"

#include "platform/base/files.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/safe_path.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

std::string AssetUtility::GetAssetPath(const std::string& assetName) {
  return framework::Format("Assets/BundleResources/{0}", assetName);
}

// The extension is added here, unlike in the other builders: Units/Hero gives
// Assets/BundleResources/Prefabs/Units/Hero.prefab.
std::string AssetUtility::GetPrefabPath(const std::string& assetName) {
  return framework::Format("Assets/BundleResources/Prefabs/{0}.prefab", assetName);
}

std::string AssetUtility::GetUIImagePath(const std::string& image) {
  return framework::Format("Assets/BundleResources/UI/{0}", image);
}

std::string AssetUtility::GetMusicAsset(const std::string& soundName) {
  return framework::Format("Assets/BundleResources/Sounds/{0}", soundName);
}

base::Bytes AssetUtility::CleanUTF8Bom(const base::Bytes& bytes) {
  // Three bytes that are just the mark come back unchanged, while EF BB BF 41 becomes 41.
  if (bytes.size() > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    return base::Bytes(bytes.begin() + 3, bytes.end());
  }
  return bytes;
}

void AssetUtility::SaveFile(const std::string& name, const std::string& text) {
  const auto folder = engine::Application::Facts()->persistent_data_path;
  // The path is joined before the write starts, so a rejected name leaves the old file untouched.
  base::WriteFileAtomically(engine::JoinInside(folder, name), text);
}

}  // namespace Brem
