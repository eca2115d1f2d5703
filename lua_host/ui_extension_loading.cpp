/*
 * Loads assets and sprites through the resource component and turns each outcome into an event.
 * LoadAsset shares one set of callbacks and sends its arguments along as the load's user data,
 * while the two sprite loaders build callbacks for each call that capture the image and the names.
 * A load that the resource manager reports as successful can still end in a failure event, when
 * the asset is null or gives no sprite. Post is the common way out for both kinds of outcome.
 */
#include "lua_host/ui_extension_loading.hpp"

#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "lua_host/asset_utility.hpp"
#include "lua_host/load_event_args.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/text_format.hpp"

namespace Brem {

namespace {

using framework::LoadResourceStatus;

framework::ResourceComponent& Resources() {
  auto* resources = framework::GameEntry::GetComponent<framework::ResourceComponent>();
  if (resources == nullptr) {
    throw std::runtime_error("there is no resource manager");
  }
  return *resources;
}

// Takes over E. The event component receives it when there is one; otherwise it goes back to the
// reference pool, so a load that finishes without an event component ends quietly.
void Post(std::any sender, std::shared_ptr<framework::GameEventArgs> e) {
  if (auto* events = framework::GameEntry::GetComponent<framework::EventComponent>()) {
    events->Fire(std::move(sender), std::move(e));
  } else {
    framework::ReferencePool::Release(std::move(e));
  }
}

}  // namespace

const framework::LoadAssetCallbacks& LoadAssetCallbacks() {
  // One static set can serve every LoadAsset call because the lambdas capture nothing; what
  // differs between calls arrives through userData.
  static const framework::LoadAssetCallbacks callbacks{
      [](const std::string& assetName, const std::shared_ptr<engine::Object>& asset, float duration,
         const std::any& userData) {
        // A null asset in the success callback is turned into a NotExist failure, so a success
        // event from here carries an asset.
        if (asset == nullptr) {
          Post({}, LoadAssetFailureEventArgs::Create(assetName, LoadResourceStatus::NotExist,
                                                     framework::Format("load asset:{0}, failed", assetName),
                                                     userData));
          return;
        }
        Post({}, LoadAssetSuccessEventArgs::Create(assetName, asset, duration, userData));
      },
      [](const std::string& assetName, LoadResourceStatus status, const std::string& message,
         const std::any& userData) {
        Post({}, LoadAssetFailureEventArgs::Create(assetName, status, message, userData));
      },
  };
  return callbacks;
}

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the ending. The comparison is case-sensitive, so "a.PNG" does not match ".png" and
  // AssetTypeOfPath treats it as text.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

framework::AssetType AssetTypeOfPath(std::string_view assetpath) {
  using framework::AssetType;
  if (EndsWith(assetpath, ".png")) {
    return AssetType::Texture;
  }
  if (EndsWith(assetpath, ".spriteatlas")) {
    return AssetType::SpriteAtlas;
  }
  if (EndsWith(assetpath, ".prefab")) {
    return AssetType::Template;
  }
  if (EndsWith(assetpath, ".wav") || EndsWith(assetpath, ".clip")) {
    return AssetType::SoundClip;
  }
  return AssetType::Text;
}

AtlasSpritePath SplitAtlasSpritePath(const std::string& assetName) {
  // For "A/B/c.png" the last slash is at index 3, which gives the atlas "A/B.spriteatlas" and the
  // last part "c.png"; cutting at the dot leaves the sprite "c".
  const auto slash = assetName.rfind('/');
  AtlasSpritePath path;
  std::string last = assetName;
  if (slash != std::string::npos) {
    path.atlas_name = assetName.substr(0, slash) + ".spriteatlas";
    last = assetName.substr(slash + 1);
  }
  // The dot is searched for in the last part only, so a dot in a folder name cuts nothing. Only
  // the final extension goes: "c.x.png" gives "c.x".
  const auto dot = last.rfind('.');
  path.sprite_name = dot == std::string::npos ? last : last.substr(0, dot);
  return path;
}

std::shared_ptr<engine::Sprite> SpriteOfAsset(const std::shared_ptr<engine::Object>& asset) {
  if (asset == nullptr) {
    return nullptr;
  }
  // The typeid of the dereferenced pointer is the object's dynamic type, so a class derived from
  // Sprite or Texture2D matches neither test and gives none. The null check above is needed first,
  // since typeid throws on a dereferenced null pointer.
  const std::type_info& type = typeid(*asset);
  if (type == typeid(engine::Sprite)) {
    return std::static_pointer_cast<engine::Sprite>(asset);
  }
  if (type == typeid(engine::Texture2D)) {
    // The sprite made over a texture takes the texture's name.
    return engine::Sprite::Create(asset->GetName(), std::static_pointer_cast<engine::Texture2D>(asset));
  }
  return nullptr;
}

std::string LoadSpriteFailedMessage(const std::string& spriteName, const engine::Object* asset) {
  const std::string type = asset == nullptr ? std::string("null") : std::string(asset->TypeName());
  return framework::Format("load sprite:{0}, failed {1}", spriteName, type);
}

void UIExtension::LoadAsset(const std::string& assetpath, std::any args, int priority) {
  Resources().LoadAsset(assetpath, AssetTypeOfPath(assetpath), priority, LoadAssetCallbacks(),
                        std::move(args));
}

void UIExtension::LoadSprite(const std::string& spriteName, std::any image, int priority) {
  framework::LoadAssetCallbacks callbacks;
  // Image and name are captured by value because the references passed to LoadSprite may be gone
  // when the load completes. Both callbacks hold their own copy, as either may be the one to run.
  callbacks.success = [image, spriteName](const std::string&, const std::shared_ptr<engine::Object>& asset,
                                          float duration, const std::any&) {
    if (auto sprite = SpriteOfAsset(asset)) {
      // The sprite has no atlas, so the atlas name and atlas stay empty and the loaded asset is
      // passed instead.
      Post(image, LoadSpriteSuccessEventArgs::Create(spriteName, std::nullopt, std::move(sprite), nullptr,
                                                     asset, duration, {}));
      return;
    }
    Post(image, LoadSpriteFailureEventArgs::Create(spriteName, std::nullopt, LoadResourceStatus::NotExist,
                                                   LoadSpriteFailedMessage(spriteName, asset.get()), {}));
  };
  callbacks.failure = [image, spriteName](const std::string&, LoadResourceStatus status,
                                          const std::string& message, const std::any&) {
    Post(image, LoadSpriteFailureEventArgs::Create(spriteName, std::nullopt, status, message, {}));
  };
  // The load is requested as a sprite under the UI path, yet SpriteOfAsset also accepts a texture.
  // Events report the name as the caller gave it, not this full path.
  Resources().LoadAsset(AssetUtility::GetUIImagePath(spriteName), framework::AssetType::Sprite, priority,
                        std::move(callbacks));
}

void UIExtension::LoadSpriteFromAtlas(const std::string& assetName, std::any image, int priority) {
  AtlasSpritePath path = SplitAtlasSpritePath(assetName);
  if (!path.atlas_name) {
    // No folder, so no atlas: reported like an atlas that is not there.
    Post(std::move(image), LoadSpriteFailureEventArgs::Create(
                               path.sprite_name, std::nullopt, LoadResourceStatus::NotExist,
                               framework::Format("load sprite altas:{0}, failed", assetName), {}));
    return;
  }
  const std::string atlasName = *path.atlas_name;
  const std::string spriteName = path.sprite_name;
  framework::LoadAssetCallbacks callbacks;
  callbacks.success = [image, assetName, atlasName, spriteName](const std::string&,
                                                                const std::shared_ptr<engine::Object>& asset,
                                                                float duration, const std::any&) {
    // The cast gives null both for a null asset and for one that is not an atlas, so the single
    // test below covers both. Unlike the check in SpriteOfAsset, it accepts derived classes.
    auto atlas = std::dynamic_pointer_cast<engine::SpriteAtlas>(asset);
    if (atlas == nullptr) {
      Post(image, LoadSpriteFailureEventArgs::Create(
                      spriteName, atlasName, LoadResourceStatus::NotExist,
                      framework::Format("load sprite altas:{0}, failed", assetName), {}));
      return;
    }
    auto sprite = atlas->GetSprite(spriteName);
    // The atlas loaded but lacks the sprite. The status is NotExist as for a missing atlas, and
    // only the message tells the two apart.
    if (sprite == nullptr) {
      Post(image, LoadSpriteFailureEventArgs::Create(
                      spriteName, atlasName, LoadResourceStatus::NotExist,
                      framework::Format("load sprite altas:{0}, failed. sprite:{1} is not in altas:{2}",
                                        assetName, spriteName, atlasName),
                      {}));
      return;
    }
    // Here the atlas is passed and the asset is left null, the reverse of LoadSprite. For
    // "A/B/c.png" the event names the sprite "c" and the atlas "A/B.spriteatlas", not the path
    // that was asked for.
    Post(image, LoadSpriteSuccessEventArgs::Create(spriteName, atlasName, std::move(sprite), std::move(atlas),
                                                   nullptr, duration, {}));
  };
  callbacks.failure = [image, atlasName, spriteName](const std::string&, LoadResourceStatus status,
                                                     const std::string& message, const std::any&) {
    Post(image, LoadSpriteFailureEventArgs::Create(spriteName, atlasName, status, message, {}));
  };
  Resources().LoadAsset(AssetUtility::GetUIImagePath(atlasName), framework::AssetType::SpriteAtlas, priority,
                        std::move(callbacks));
}

}  // namespace Brem
