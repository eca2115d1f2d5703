#include "platform/android/package_assets.hpp"

#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"

namespace android {

PackageAssets::PackageAssets(std::filesystem::path root) : root_(std::move(root)) {}

// A folder counts as absent, because only regular files pass.
bool PackageAssets::isAssetExists(std::string_view path) const {
  return std::filesystem::is_regular_file(engine::JoinInside(root_, path));
}

std::optional<base::Bytes> PackageAssets::ReadAssetIfPresent(std::string_view path) const {
  return base::ReadFileIfPresent(engine::JoinInside(root_, path));
}

base::Bytes PackageAssets::getAssetBytes(std::string_view path) const {
  std::optional<base::Bytes> bytes;
  try {
    bytes = ReadAssetIfPresent(path);
  } catch (const std::system_error&) {
    // An asset that cannot be read is as missing as one that is not there.
  }
  if (!bytes) {
    throw std::runtime_error("package asset not found: " + std::string(path));
  }
  return std::move(*bytes);
}

std::string PackageAssets::getAssetString(std::string_view path) const {
  const auto bytes = getAssetBytes(path);
  return {bytes.begin(), bytes.end()};
}

}  // namespace android
