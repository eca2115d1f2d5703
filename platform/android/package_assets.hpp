#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/class_bridge.hpp"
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

}  // namespace android
