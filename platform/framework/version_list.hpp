#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"

namespace framework {

// One resource (one pack) of a version list. Length and hash code are those
// of the pack as installed; the compressed pair those of its download.
struct ResourceInfo {
  std::string name;
  std::string variant;  // empty: for every variant
  std::vector<std::string> groups;
  std::int32_t length = 0;
  std::int32_t hash_code = 0;
  std::int32_t compressed_length = 0;
  std::int32_t compressed_hash_code = 0;
  std::vector<std::string> assets;

  // Resources with no variant, or the current one, are checked, downloaded
  // and loaded.
  bool IsFor(std::string_view current_variant) const noexcept {
    return variant.empty() || variant == current_variant;
  }
  bool InGroup(std::string_view group) const;  // "" is every group
  // The pack's file name: "<name>.pack", or "<name>.<variant>.pack".
  std::string FileName() const;
  bool operator==(const ResourceInfo&) const = default;
};

// The version list: which resources make up one internal resource version.
struct VersionList {
  static constexpr std::string_view kFileName = "version_list.dat";
  static constexpr std::uint16_t kFormat = 1;

  std::int32_t internal_resource_version = 0;
  std::vector<ResourceInfo> resources;

  bool operator==(const VersionList&) const = default;
};

// The inflated list: "BRVL", format, version, resources, CRC-32 of all that.
// Encode checks what Decode checks.
base::Bytes EncodeVersionList(const VersionList& list);
// Throws ResourceFormatError for a wrong magic, format or checksum, a cut or
// overlong body, a negative length, or a bad name: one bad resource, group or
// asset name (see CheckResourceName), a resource named twice for one variant,
// or an asset two resources of one variant hold rejects the whole list.
VersionList DecodeVersionList(base::ByteSpan bytes);

}  // namespace framework
