#include "platform/android/package_assets.hpp"

#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"

namespace android {

std::string_view AssetHelperClassName() noexcept {
  return BREM_ANDROID_ASSET_HELPER;
}

PackageAssets::PackageAssets(std::filesystem::path root) : root_(std::move(root)) {}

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

std::mutex ClassBridge::mutex_;
std::string ClassBridge::class_name_;
std::shared_ptr<const PackageAssets> ClassBridge::assets_;

void ClassBridge::RegisterAssets(std::string class_name, std::filesystem::path root) {
  std::lock_guard lock(mutex_);
  class_name_ = std::move(class_name);
  assets_ = std::make_shared<const PackageAssets>(std::move(root));
}

void ClassBridge::Clear() {
  std::lock_guard lock(mutex_);
  class_name_.clear();
  assets_.reset();
}

ClassBridge::Registration ClassBridge::Current() {
  std::lock_guard lock(mutex_);
  return {class_name_, assets_};
}

void ClassBridge::Restore(Registration registration) noexcept {
  std::lock_guard lock(mutex_);
  class_name_ = std::move(registration.class_name);
  assets_ = std::move(registration.assets);
}

std::shared_ptr<const PackageAssets> ClassBridge::OpenAssets(std::string_view class_name) {
  std::lock_guard lock(mutex_);
  if (!assets_ || class_name != class_name_) {
    return nullptr;
  }
  return assets_;
}

}  // namespace android
