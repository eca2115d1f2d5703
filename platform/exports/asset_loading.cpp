// Framework.LoadResourceStatus, Framework.AssetType, Framework.TextAsset,
// Framework.TemplateAsset, Engine.AudioClip and the loading members of
// Framework.ResourceComponent.

#include "platform/exports/asset_loading.hpp"

#include <any>
#include <memory>
#include <string>

#include "platform/engine/audio_clip.hpp"
#include "platform/engine/callback.hpp"
#include "platform/exports/groups.hpp"
#include "platform/framework/loaded_assets.hpp"

namespace exports {

namespace {

using framework::AssetType;
using framework::LoadResourceStatus;

using SuccessCallback =
    engine::Callback<void(std::string assetName, std::shared_ptr<engine::Object> asset, float duration, std::any userData)>;
using FailureCallback =
    engine::Callback<void(std::string assetName, LoadResourceStatus status, std::string message, std::any userData)>;

}  // namespace

// Puts the loading enums and asset classes into the script registry. The quoted names are what
// scripts see, so changing one breaks the scripts that use it. Enum values are listed by hand: an
// enumerator added in C++ has no script name until it gets a line here.
void RegisterAssetLoading() {
  scripting::Enum<LoadResourceStatus>("Framework.LoadResourceStatus")
      .Value("Success", LoadResourceStatus::Success)
      .Value("NotExist", LoadResourceStatus::NotExist)
      .Value("NotReady", LoadResourceStatus::NotReady)
      .Value("DependencyError", LoadResourceStatus::DependencyError)
      .Value("TypeError", LoadResourceStatus::TypeError)
      .Value("AssetError", LoadResourceStatus::AssetError);
  scripting::Enum<AssetType>("Framework.AssetType")
      .Value("Text", AssetType::Text)
      .Value("Bytes", AssetType::Bytes)
      .Value("Texture", AssetType::Texture)
      .Value("Sprite", AssetType::Sprite)
      .Value("SpriteAtlas", AssetType::SpriteAtlas)
      .Value("Template", AssetType::Template)
      .Value("SoundClip", AssetType::SoundClip);
  // The asset classes name engine::Object as their base, matching the success callback, which
  // hands an asset over as shared_ptr<engine::Object>. The text getter builds its own std::string,
  // so the value it returns does not depend on the asset staying alive.
  scripting::Class<framework::TextAsset>("Framework.TextAsset")
      .Base<engine::Object>()
      .Property("text", [](const framework::TextAsset& asset) { return std::string(asset.Text()); })
      .Property("bytes", &framework::TextAsset::Bytes);
  scripting::Class<framework::TemplateAsset>("Framework.TemplateAsset")
      .Base<engine::Object>()
      .Property("objectCount",
                [](const framework::TemplateAsset& asset) { return static_cast<int>(asset.Template().ObjectCount()); });
  // The sample count goes out as a double, which holds whole numbers exactly up to 2^53, where a
  // 32-bit int would end near 2.1 billion.
  scripting::Class<engine::AudioClip>("Engine.AudioClip")
      .Base<engine::Object>()
      .Property("length", &engine::AudioClip::Length)
      .Property("frequency", &engine::AudioClip::Frequency)
      .Property("channels", &engine::AudioClip::Channels)
      .Property("samples", [](const engine::AudioClip& clip) { return static_cast<double>(clip.Samples()); });
}

void AddAssetLoadingMembers(scripting::Class<framework::ResourceComponent>& resources) {
  // Only the last two parameters of LoadAsset have defaults, so a script may leave out the failure
  // callback and the user data but must give the name, type, priority and success callback.
  resources
      .Method(
          "LoadAsset",
          [](framework::ResourceComponent& self, std::string assetName, AssetType assetType, int priority,
             SuccessCallback success, FailureCallback failure, std::any userData) {
            framework::LoadAssetCallbacks callbacks;
            // An empty callback leaves callbacks.success as constructed. A wrapper installed
            // regardless would look like a real listener and then call an empty callback.
            if (success) {
              // Captured by copy, since the parameter ends with this call while the wrapper is
              // handed on to the framework.
              callbacks.success = [success](const std::string& name, const std::shared_ptr<engine::Object>& asset,
                                            float duration, const std::any& data) {
                success(name, asset, duration, data);
              };
            }
            // Tested apart from success, so either callback can be given alone. When the script
            // omits failure, the default FailureCallback() skips this branch.
            if (failure) {
              callbacks.failure = [failure](const std::string& name, LoadResourceStatus status,
                                            const std::string& message, const std::any& data) {
                failure(name, status, message, data);
              };
            }
            // The name, callbacks and user data are moved because nothing here reads them again.
            // The wrappers own their copies of the script callbacks, so they stay usable after
            // this lambda returns.
            return self.LoadAsset(std::move(assetName), assetType, priority, std::move(callbacks),
                                  std::move(userData));
          },
          scripting::Defaults(FailureCallback(), std::any()))
      .Method("DropPendingLoads", &framework::ResourceComponent::DropPendingLoads)
      .Method("UnloadAsset", [](framework::ResourceComponent& self,
                                const std::string& assetName) { self.UnloadAsset(assetName); })
      .Method("UnloadAllAssets", &framework::ResourceComponent::UnloadAllAssets)
      .Property("LoadedAssetCount",
                [](const framework::ResourceComponent& self) { return static_cast<int>(self.LoadedAssetCount()); })
      .Property("PendingLoadCount",
                [](const framework::ResourceComponent& self) { return static_cast<int>(self.PendingLoadCount()); });
}

}  // namespace exports
