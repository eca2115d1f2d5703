#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/framework/asset_source.hpp"
#include "platform/framework/version_list.hpp"

namespace framework {

// One pack the source reads: its resource and its file, installed (the pack
// itself) or compressed as shipped in the read-only folder.
struct PackFile {
  ResourceInfo resource;
  std::filesystem::path path;
  bool compressed = false;
};

// Assets of the installed packs. Made once from the packs, it keeps each
// installed pack open (a pack replaced later stays readable as it was) and
// compressed ones inflated in memory; Read is safe from any thread.
class PackAssetSource final : public AssetSource {
 public:
  // Throws ResourceFormatError or std::system_error naming the pack when one
  // has another length (or, compressed, hash), a bad index, or lacks an asset
  // its resource lists.
  explicit PackAssetSource(const std::vector<PackFile>& packs);
  ~PackAssetSource() override;

  AssetBytes Read(std::string_view asset_name) const override;
  std::size_t AssetCount() const noexcept { return assets_.size(); }

 private:
  struct Pack;
  struct Place {
    std::shared_ptr<const Pack> pack;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  std::map<std::string, Place, std::less<>> assets_;
};

}  // namespace framework
