#include "shell/text_asset.hpp"

#include "platform/base/files.hpp"
#include "platform/engine/safe_path.hpp"

namespace Brem {

std::optional<std::string> ReadTextAsset(const std::filesystem::path& folder, std::string_view name) {
  if (name.empty()) {
    return std::nullopt;
  }
  auto bytes = base::ReadFileIfPresent(engine::JoinInside(folder, name));
  if (!bytes) {
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace Brem
