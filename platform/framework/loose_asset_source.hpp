#pragma once

#include <filesystem>

#include "platform/framework/asset_source.hpp"

namespace framework {

// Editor resources: an asset name is a path below the project folder, read
// from the loose file there. Names that could leave the folder (absolute
// paths, "..", symbolic links that lead out) are refused as NotExist.
class LooseAssetSource final : public AssetSource {
 public:
  explicit LooseAssetSource(std::filesystem::path root) : root_(std::move(root)) {}
  AssetBytes Read(std::string_view asset_name) const override;

 private:
  std::filesystem::path root_;
};

}  // namespace framework
