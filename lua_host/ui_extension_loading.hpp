#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua_host/ui_extension.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/texture.hpp"
#include "platform/framework/asset_loading.hpp"

namespace Brem {

// What LoadAsset loads a path as, by its extension: ".png" a texture,
// ".spriteatlas" an atlas, ".prefab" a template, ".wav" and ".clip" a sound
// clip, anything else text.
framework::AssetType AssetTypeOfPath(std::string_view assetpath);

// The completion callbacks every LoadAsset shares, made at the first use.
const framework::LoadAssetCallbacks& LoadAssetCallbacks();

// The atlas and sprite names of a path inside an atlas folder; no atlas name
// when the path has no folder.
struct AtlasSpritePath {
  std::optional<std::string> atlas_name;
  std::string sprite_name;
};
AtlasSpritePath SplitAtlasSpritePath(const std::string& assetName);

// The sprite a loaded asset gives: the asset when it is exactly a sprite, one
// over the whole texture when it is exactly a 2D texture, else none.
std::shared_ptr<engine::Sprite> SpriteOfAsset(const std::shared_ptr<engine::Object>& asset);

// "load sprite:{0}, failed {1}": {1} is the asset's type name, or "null".
std::string LoadSpriteFailedMessage(const std::string& spriteName, const engine::Object* asset);

}  // namespace Brem
