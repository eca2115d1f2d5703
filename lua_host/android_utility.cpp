/*
 * Forwards reads of packaged assets to one platform helper object that the whole process shares.
 */
#include "lua_host/android_utility.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/android/package_assets.hpp"

namespace Brem {

namespace {

// The lock covers the open, so threads that arrive together create one helper. The returned
// reference outlives the lock because the static pointer is not replaced once it is set.
const android::PackageAssets& Helper() {
  static std::mutex mutex;
  static std::shared_ptr<const android::PackageAssets> helper;
  std::lock_guard lock(mutex);
  if (!helper) {
    helper = android::ClassBridge::OpenAssets(android::AssetHelperClassName());
  }
  // A failed open leaves the pointer null, so the next call tries again.
  if (!helper) {
    throw std::runtime_error(
        "[AndroidPlugin]Error on Android Plugin. Check if Android.jar file exist in your "
        "Plugins/Android/libs? DLL "
        "mode also not support.");
  }
  return *helper;
}

}  // namespace

bool AndroidUtility::IsAssetExists(std::string_view path) {
  return Helper().isAssetExists(path);
}

std::string AndroidUtility::GetAssetString(std::string_view path) {
  return Helper().getAssetString(path);
}

base::Bytes AndroidUtility::GetAssetBytes(std::string_view path) {
  return Helper().getAssetBytes(path);
}

}  // namespace Brem

namespace Brem {

std::optional<base::Bytes> ReadPackageAsset(std::string_view path) {
  return Helper().ReadAssetIfPresent(path);
}

}  // namespace Brem
