#include "platform/android/class_bridge.hpp"

#include <stdexcept>
#include <utility>

#include "platform/android/package_assets.hpp"

namespace android {

std::string_view AssetHelperClassName() noexcept {
  return BREM_ANDROID_ASSET_HELPER;
}

std::string_view SdkBridgeClassName() noexcept {
  return BREM_ANDROID_SDK_BRIDGE;
}

std::string_view DeviceToolClassName() noexcept {
  return BREM_ANDROID_DEVICE_TOOL;
}

std::mutex ClassBridge::mutex_;
ClassBridge::Registration ClassBridge::registration_;

void ClassBridge::RegisterAssets(std::string class_name, std::filesystem::path root) {
  auto assets = std::make_shared<const PackageAssets>(std::move(root));
  std::lock_guard lock(mutex_);
  registration_.class_name = std::move(class_name);
  registration_.assets = std::move(assets);
}

void ClassBridge::RegisterClass(std::string class_name, std::shared_ptr<PlatformClass> platform_class) {
  std::shared_ptr<PlatformClass> replaced;
  std::lock_guard lock(mutex_);
  replaced = std::exchange(registration_.classes[std::move(class_name)], std::move(platform_class));
}

void ClassBridge::Clear() {
  Registration cleared;
  std::lock_guard lock(mutex_);
  std::swap(cleared, registration_);
}

ClassBridge::Registration ClassBridge::Current() {
  std::lock_guard lock(mutex_);
  return registration_;
}

void ClassBridge::Restore(Registration registration) noexcept {
  // The replaced classes go after the lock is released: a stand-in's
  // destructor may join a thread that opens classes.
  std::unique_lock lock(mutex_);
  std::swap(registration, registration_);
  lock.unlock();
}

std::shared_ptr<const PackageAssets> ClassBridge::OpenAssets(std::string_view class_name) {
  std::lock_guard lock(mutex_);
  if (!registration_.assets || class_name != registration_.class_name) {
    return nullptr;
  }
  return registration_.assets;
}

std::shared_ptr<PlatformClass> ClassBridge::OpenClass(std::string_view class_name) {
  std::lock_guard lock(mutex_);
  const auto found = registration_.classes.find(class_name);
  if (found == registration_.classes.end() || !found->second) {
    throw std::runtime_error("no platform class named \"" + std::string(class_name) + "\"");
  }
  return found->second;
}

template <class T>
const T& ArgumentAt(std::string_view method, const std::vector<Argument>& arguments, std::size_t index) {
  const T* value = index < arguments.size() ? std::get_if<T>(&arguments[index]) : nullptr;
  if (value == nullptr) {
    throw std::runtime_error(std::string(method) + ": argument " + std::to_string(index + 1) + " must be " +
                             (std::is_same_v<T, std::string> ? "text" : "an integer"));
  }
  return *value;
}

template const std::string& ArgumentAt<std::string>(std::string_view, const std::vector<Argument>&, std::size_t);
template const std::int32_t& ArgumentAt<std::int32_t>(std::string_view, const std::vector<Argument>&,
                                                       std::size_t);

}  // namespace android
