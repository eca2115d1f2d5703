#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"

namespace android {

// Desktop stand-in for the package's asset helper class: the files packed in
// the application package are the files under one folder. Every path is
// relative to that folder and stays inside it.
class PackageAssets {
 public:
  explicit PackageAssets(std::filesystem::path root);

  bool isAssetExists(std::string_view path) const;
  // The asset's bytes, or none when it is missing, in one lookup; an asset
  // that is there but cannot be read raises std::system_error.
  std::optional<base::Bytes> ReadAssetIfPresent(std::string_view path) const;
  // Throw std::runtime_error for a missing asset.
  base::Bytes getAssetBytes(std::string_view path) const;
  std::string getAssetString(std::string_view path) const;

  const std::filesystem::path& Root() const noexcept { return root_; }

 private:
  std::filesystem::path root_;
};

// Name of the package's asset helper class (a build setting).
std::string_view AssetHelperClassName() noexcept;

// The bridge through which the program opens platform classes by name. A host
// registers the asset helper under its class name (a build setting); opening
// a name that was never registered fails.
class ClassBridge {
 public:
  static void RegisterAssets(std::string class_name, std::filesystem::path root);
  static void Clear();
  // What is registered, and putting it back (a boot undoing its settings).
  struct Registration {
    std::string class_name;
    std::shared_ptr<const PackageAssets> assets;
  };
  static Registration Current();
  static void Restore(Registration registration) noexcept;
  // The helper registered under CLASS_NAME, or null.
  static std::shared_ptr<const PackageAssets> OpenAssets(std::string_view class_name);

 private:
  static std::mutex mutex_;
  static std::string class_name_;
  static std::shared_ptr<const PackageAssets> assets_;
};

}  // namespace android
