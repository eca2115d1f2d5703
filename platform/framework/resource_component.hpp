#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/framework/asset_loading.hpp"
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

  // --- Asset loading (asset_loading.hpp) ----------------------------------
  // Queues a load of ASSET_NAME as TYPE from the current asset source; it
  // completes in a later frame (higher PRIORITY first, ties in request
  // order) with the success or the failure callback and USER_DATA. Without a
  // source it fails as NotReady. Returns the load's serial id, 0 once shut
  // down (nothing is queued then). Main thread only.
  int LoadAsset(std::string asset_name, AssetType type, int priority, LoadAssetCallbacks callbacks,
                std::any user_data = {});
  std::size_t PendingLoadCount() const noexcept { return loads_.Pending(); }
  // Drops every waiting load without calling back (quit, re-initialising).
  void DropPendingLoads() { loads_.Clear(); }
  // The manager holds the last asset loaded for each name and type (scripts
  // hold engine objects weakly) until it is unloaded or the manager shuts
  // down.
  void UnloadAsset(std::string_view asset_name) { loads_.Unload(asset_name); }
  void UnloadAllAssets() noexcept { loads_.UnloadAll(); }
  std::size_t LoadedAssetCount() const noexcept { return loads_.HeldCount(); }

 protected:
  void Update() override;
  void OnShutdown() override {
    loads_.Clear();
    loads_.UnloadAll();
  }

 private:
  AssetLoadQueue loads_;
  // --- end of asset loading ------------------------------------------------

  std::shared_ptr<const AssetSource> asset_source_;
  ResourceMode mode_ = ResourceMode::Package;
  std::string variant_;
};

}  // namespace framework
