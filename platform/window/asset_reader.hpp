#pragma once

#include <functional>
#include <string_view>

#include "platform/framework/asset_source.hpp"

namespace window {

// Where the drawing finds the bytes of textures and fonts by asset name.
using AssetReader = std::function<framework::AssetBytes(std::string_view asset_name)>;

// The resource manager's current source; NotReady while there is none.
AssetReader ResourceManagerReader();

}  // namespace window
