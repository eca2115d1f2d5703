#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/framework/asset_loading.hpp"
#include "platform/framework/asset_source.hpp"
#include "platform/framework/framework_component.hpp"
#include "platform/engine/callback.hpp"
#include "platform/framework/resource_settings.hpp"
#include "platform/framework/version_list.hpp"

namespace framework {

class DownloadComponent;
class GameEventArgs;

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

  // Versions, packs and updates (resource_updates.cpp). Operations answer
  // through their callbacks from a later Update, never inside the call; one
  // runs at a time, and another asked for meanwhile throws std::logic_error,
  // as do the version and update operations in package mode.
  // StopUpdates (retry, quit) ends the running one: its callbacks never come,
  // verified packs and partial downloads stay. Errors of the setup (mode
  // Unspecified, the read-write folder locked by another process) throw
  // std::runtime_error.
  enum class CheckVersionListResult { Updated, NeedUpdate };
  using InitResourcesCallback = engine::Callback<void()>;
  using VersionListSuccessCallback = engine::Callback<void(const std::string& path, const std::string& uri)>;
  using VersionListFailureCallback = engine::Callback<void(const std::string& uri, const std::string& message)>;
  using CheckResourcesCallback = engine::Callback<void(int moved, int removed, int update_count,
                                                       std::int64_t length, std::int64_t zip_length)>;
  using UpdateResourcesCallback = engine::Callback<void(const std::string& group, bool result)>;

  void ApplySettings(ResourceSettings settings);
  const ResourceSettings& GetSettings() const noexcept { return settings_; }
  const std::string& UpdatePrefixUri() const noexcept { return settings_.update_prefix_uri; }
  // Throws std::runtime_error for a URI that is not https (or allowed http).
  void SetUpdatePrefixUri(std::string uri);
  int UpdateRetryCount() const noexcept { return settings_.update_retry_count; }
  // Of the version list in use; before one is, of the local list: the stored
  // one, else the shipped one (package mode: the shipped one). 0 for none or
  // one that cannot be read.
  int InternalResourceVersion() const noexcept;
  // Package mode: the packs and list of the read-only folder; may run again.
  void InitResources(InitResourcesCallback done);
  // NeedUpdate when no list is stored, it cannot be read, or its internal
  // version is not LATEST.
  CheckVersionListResult CheckVersionList(int latest);
  // With all four -1, the stored list is read again instead.
  void UpdateVersionList(int length, int hash_code, int zip_length, int zip_hash_code,
                         VersionListSuccessCallback success, VersionListFailureCallback failure);
  // Before a list is in use it takes the stored one; throws std::logic_error
  // when none is stored or it cannot be read.
  void CheckResources(CheckResourcesCallback done);
  // The resources the check found, of GROUP ("" is all).
  void UpdateResources(const std::string& group, UpdateResourcesCallback done);
  void StopUpdates();
  bool IsBusy() const noexcept;


  // Asset loading (asset_loading.hpp).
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
  void OnShutdown() override;

 private:
  struct Updates;
  struct DownloadTag;
  enum class DownloadKind;
  Updates& State();
  void RunDueUpdateCallbacks();
  void ShutdownUpdates();
  void Require(std::string_view operation);
  void RefreshAssetSource();
  DownloadComponent& Downloader();
  void Fire(std::shared_ptr<GameEventArgs> e);
  void Subscribe();
  bool IsCurrentDownload(const DownloadTag& tag, int serial) const noexcept;
  void OnDownloadChanged(const DownloadTag& tag, const GameEventArgs& e);
  void OnDownloadSuccess(const DownloadTag& tag, const GameEventArgs& e);
  void OnDownloadFailure(const DownloadTag& tag, const GameEventArgs& e);
  void EndVersionList(const std::string& uri, const std::string& message);
  void FinishVersionList(const std::filesystem::path& list_path);
  std::vector<ResourceInfo> ReadInstalled();
  void WriteInstalled();
  std::filesystem::path PackPath(const ResourceInfo& resource) const;
  bool InstallShipped(const ResourceInfo& resource);
  void Place(const ResourceInfo& resource, const base::Bytes& pack);
  void StartPack(std::size_t index);
  void InstallPack(std::size_t index, const std::filesystem::path& downloaded);
  void FailPack(std::size_t index, const std::string& message);
  void FinishUpdateIfDone();

  ResourceSettings settings_;
  std::shared_ptr<const VersionList> latest_;
  std::shared_ptr<Updates> updates_;
  AssetLoadQueue loads_;
  std::shared_ptr<const AssetSource> asset_source_;
  ResourceMode mode_ = ResourceMode::Package;
  std::string variant_;
};

}  // namespace framework
