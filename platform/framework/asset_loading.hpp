#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/framework/asset_source.hpp"

namespace framework {

// What an asset is loaded as (docs/formats.md, "Assets"). Text and Bytes give
// the raw bytes of any asset as a TextAsset.
enum class AssetType { Text, Bytes, Texture, Sprite, SpriteAtlas, Template, SoundClip };

std::string_view AssetTypeName(AssetType type) noexcept;

// The outcome of loading one asset: on Success the asset, otherwise why not.
struct LoadedAsset {
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  std::shared_ptr<engine::Object> asset;
};

// Reads ASSET_NAME from SOURCE and decodes it as TYPE now; templates load the
// assets and templates they name from the same source. Main thread (it makes
// engine objects). Never throws for anything the bytes hold.
LoadedAsset LoadAssetNow(const AssetSource& source, std::string_view asset_name, AssetType type);

struct LoadAssetCallbacks {
  using Success = std::function<void(const std::string& asset_name, const std::shared_ptr<engine::Object>& asset,
                                     float duration, const std::any& user_data)>;
  using Failure = std::function<void(const std::string& asset_name, LoadResourceStatus status,
                                     const std::string& message, const std::any& user_data)>;
  Success success;  // duration in seconds from the request
  Failure failure;
};

// Loads waiting for a later frame. Each completes once, on the main thread, in
// the first Run of a frame after the one it was added in: higher priority
// first, ties in the order added. A callback that throws is logged and the
// others still run. Clear drops what waits without calling back, also the
// rest of a Run in progress.
//
// The queue holds the last asset it loaded for each name and type until it is
// unloaded: scripts hold engine objects only weakly, as in the engine.
class AssetLoadQueue {
 public:
  // A null SOURCE completes as NotReady. Returns the load's serial id.
  int Add(int frame, std::shared_ptr<const AssetSource> source, std::string asset_name, AssetType type,
          int priority, LoadAssetCallbacks callbacks, std::any user_data);
  void Run(int frame);
  void Clear();
  std::size_t Pending() const noexcept { return pending_.size(); }
  // Lets go of the held assets of that name (of every type), or of all.
  void Unload(std::string_view asset_name);
  void UnloadAll() noexcept { held_.clear(); }
  std::size_t HeldCount() const noexcept { return held_.size(); }

 private:
  struct Load {
    int serial = 0;
    int frame = 0;
    int priority = 0;
    std::shared_ptr<const AssetSource> source;
    std::string asset_name;
    AssetType type = AssetType::Bytes;
    LoadAssetCallbacks callbacks;
    std::any user_data;
    std::chrono::steady_clock::time_point started;
  };
  void Complete(const Load& load);

  std::vector<Load> pending_;
  std::map<std::pair<std::string, AssetType>, std::shared_ptr<engine::Object>, std::less<>> held_;
  int next_serial_ = 1;
  std::uint64_t generation_ = 0;
};

}  // namespace framework
