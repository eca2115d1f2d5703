/*
 * Connects the resource manager to the engine's frames: loads are queued with the current frame
 * number and worked off by Update, which then delivers the answers that version and pack
 * operations left for a later frame.
 */
#include "platform/framework/resource_component.hpp"

#include "platform/engine/application.hpp"
#include "platform/engine/world.hpp"

namespace framework {

std::filesystem::path ResourceComponent::ReadOnlyPath() const {
  return engine::Application::Facts()->streaming_assets_path;
}

std::filesystem::path ResourceComponent::ReadWritePath() const {
  return engine::Application::Facts()->persistent_data_path;
}

int ResourceComponent::LoadAsset(std::string asset_name, AssetType type, int priority, LoadAssetCallbacks callbacks,
                                 std::any user_data) {
  if (IsShutDown()) {
    return 0;
  }
  return loads_.Add(GetWorld().GetTime().frame_count, asset_source_, std::move(asset_name), type, priority,
                    std::move(callbacks), std::move(user_data));
}

void ResourceComponent::Update() {
  // Loads run before the callbacks, so a load requested inside such a callback is first looked at
  // in the next Update.
  loads_.Run(GetWorld().GetTime().frame_count);
  RunDueUpdateCallbacks();
}

void ResourceComponent::OnShutdown() {
  loads_.Clear();
  loads_.UnloadAll();
  ShutdownUpdates();
}

}  // namespace framework
