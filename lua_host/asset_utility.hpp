#pragma once

#include <string>

#include "platform/base/bytes.hpp"

namespace Brem {

// The paths of the game's asset folders, and two small file helpers.
class AssetUtility {
 public:
  static std::string GetAssetPath(const std::string& assetName);
  static std::string GetPrefabPath(const std::string& assetName);
  // Sprites, textures and sprite atlases.
  static std::string GetUIImagePath(const std::string& image);
  // Music, sound effects and interface sounds.
  static std::string GetMusicAsset(const std::string& soundName);

  // BYTES without a leading UTF-8 byte-order mark, when they hold more than
  // the mark.
  static base::Bytes CleanUTF8Bom(const base::Bytes& bytes);
  // Writes TEXT to NAME inside the persistent data folder, replacing the old
  // file atomically. Throws std::invalid_argument for a name that would leave
  // the folder (absolute, ".."), std::runtime_error when writing fails.
  static void SaveFile(const std::string& name, const std::string& text);
};

}  // namespace Brem
