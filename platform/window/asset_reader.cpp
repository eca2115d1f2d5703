/*
 * Ties an AssetReader to the resource component, which is looked up again at each read, so a
 * reader made before the component or its source exists starts working once both do.
 */
#include "platform/window/asset_reader.hpp"

#include "platform/framework/game_entry.hpp"
#include "platform/framework/resource_component.hpp"

namespace window {

AssetReader ResourceManagerReader() {
  return [](std::string_view asset_name) {
    const auto* resources = framework::GameEntry::GetComponent<framework::ResourceComponent>();
    if (resources == nullptr || !resources->GetAssetSource()) {
      return framework::AssetBytes{framework::LoadResourceStatus::NotReady, "no resource manager", {}};
    }
    return resources->GetAssetSource()->Read(asset_name);
  };
}

}  // namespace window
