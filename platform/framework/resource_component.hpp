#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/framework/asset_source.hpp"
#include "platform/framework/framework_component.hpp"

namespace framework {

// How resources reach the client: shipped inside the application (Package),
// or checked against the version service and updated (Updatable, Updatable
// while playing).
enum class ResourceMode { Unspecified, Package, Updatable, UpdatableWhilePlaying };

// The resource manager's settings; reading packs, versions and assets grows
// from here.
class ResourceComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "ResourceComponent"; }

  ResourceMode GetResourceMode() const noexcept { return mode_; }
  void SetResourceMode(ResourceMode mode) noexcept { mode_ = mode; }
  // The variant of variant resources ("en-us", "zh-cn"); empty for none.
  const std::string& CurrentVariant() const noexcept { return variant_; }
  void SetCurrentVariant(std::string variant) { variant_ = std::move(variant); }
  // Resources shipped with the application, and those written by updates:
  // the engine's streaming and persistent folders.
  std::filesystem::path ReadOnlyPath() const;
  std::filesystem::path ReadWritePath() const;

  // Where assets are read from; null until the resources are initialised.
  // Main thread only.
  const std::shared_ptr<const AssetSource>& GetAssetSource() const noexcept { return asset_source_; }
  void SetAssetSource(std::shared_ptr<const AssetSource> source) noexcept { asset_source_ = std::move(source); }

 private:
  std::shared_ptr<const AssetSource> asset_source_;
  ResourceMode mode_ = ResourceMode::Package;
  std::string variant_;
};

}  // namespace framework
