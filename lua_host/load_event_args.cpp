/*
 * Fills and empties the four load event objects. Each Create acquires an instance from the
 * reference pool and moves its arguments into the fields; each Clear undoes that. The two must
 * cover the same fields, because an instance can be used again for another load.
 */
#include "lua_host/load_event_args.hpp"

#include <utility>

#include "platform/framework/reference_pool.hpp"

namespace Brem {

using framework::ReferencePool;

std::shared_ptr<LoadAssetSuccessEventArgs> LoadAssetSuccessEventArgs::Create(
    std::string AssetName, std::shared_ptr<engine::Object> Asset, float duration, std::any userData) {
  // Every field is assigned, so nothing in the new event depends on what the instance carried
  // before.
  auto e = ReferencePool::Acquire<LoadAssetSuccessEventArgs>();
  e->AssetName = std::move(AssetName);
  e->Asset = std::move(Asset);
  e->Duration = duration;
  e->UserData = std::move(userData);
  return e;
}

void LoadAssetSuccessEventArgs::Clear() {
  AssetName.clear();
  // Drops this event's share of the asset; a handler that needs it longer must keep its own
  // shared_ptr.
  Asset.reset();
  Duration = 0.0f;
  UserData.reset();
}

std::shared_ptr<LoadAssetFailureEventArgs> LoadAssetFailureEventArgs::Create(
    std::string AssetName, framework::LoadResourceStatus status, std::string message, std::any userData) {
  auto e = ReferencePool::Acquire<LoadAssetFailureEventArgs>();
  e->AssetName = std::move(AssetName);
  e->Status = status;
  e->Message = std::move(message);
  e->UserData = std::move(userData);
  return e;
}

void LoadAssetFailureEventArgs::Clear() {
  AssetName.clear();
  // Back to the field's declared default, so Success here means only that no failure has been
  // filled in.
  Status = framework::LoadResourceStatus::Success;
  Message.clear();
  UserData.reset();
}

std::shared_ptr<LoadSpriteSuccessEventArgs> LoadSpriteSuccessEventArgs::Create(
    std::string spriteName, std::optional<std::string> atlasName, std::shared_ptr<engine::Sprite> sprite,
    std::shared_ptr<engine::SpriteAtlas> atlas, std::shared_ptr<engine::Object> asset, float duration,
    std::any userData) {
  auto e = ReferencePool::Acquire<LoadSpriteSuccessEventArgs>();
  e->SpriteName = std::move(spriteName);
  e->AtlasName = std::move(atlasName);
  e->Sprite = std::move(sprite);
  // Asset and atlas are assigned by name, in the opposite order to the parameters.
  e->Asset = std::move(asset);
  e->SpriteAtlas = std::move(atlas);
  e->Duration = duration;
  e->UserData = std::move(userData);
  return e;
}

void LoadSpriteSuccessEventArgs::Clear() {
  SpriteName.clear();
  // Reset, not cleared: no atlas is a different state from an atlas with an empty name.
  AtlasName.reset();
  Sprite.reset();
  Asset.reset();
  SpriteAtlas.reset();
  Duration = 0.0f;
  UserData.reset();
}

std::shared_ptr<LoadSpriteFailureEventArgs> LoadSpriteFailureEventArgs::Create(
    std::string spriteName, std::optional<std::string> atlasName, framework::LoadResourceStatus status,
    std::string message, std::any userData) {
  auto e = ReferencePool::Acquire<LoadSpriteFailureEventArgs>();
  e->SpriteName = std::move(spriteName);
  e->AtlasName = std::move(atlasName);
  e->Status = status;
  e->Message = std::move(message);
  e->UserData = std::move(userData);
  return e;
}

void LoadSpriteFailureEventArgs::Clear() {
  SpriteName.clear();
  AtlasName.reset();
  Status = framework::LoadResourceStatus::Success;
  Message.clear();
  UserData.reset();
}

}  // namespace Brem
