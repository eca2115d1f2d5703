#include "platform/framework/version_list.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "platform/framework/resource_bytes.hpp"
#include "platform/framework/resource_formats.hpp"

namespace framework {

namespace {

constexpr std::string_view kMagic = "BRVL";
constexpr std::string_view kWhat = "version list";
// The smallest resource record: three empty texts and counts, four ints.
constexpr std::size_t kMinResourceBytes = 2 + 2 + 2 + 16 + 4;

void CheckVariant(std::string_view variant) {
  if (variant.empty()) {
    return;
  }
  CheckResourceName(variant, "variant");
  if (variant.find('/') != std::string_view::npos) {
    throw ResourceFormatError("variant name \"" + std::string(variant) + "\" holds a \"/\"");
  }
}

void CheckGroup(std::string_view group) {
  if (group.empty()) {
    throw ResourceFormatError("a group name is empty (\"\" stands for all groups)");
  }
  CheckResourceName(group, "group");
}

// Variants that see both A and B.
bool Overlap(std::string_view a, std::string_view b) { return a.empty() || b.empty() || a == b; }

// Packs are files named after their resources: two resources must not share
// one ("A.en" and the "en" variant of "A"), nor one be a folder of another's
// ("A.pack/B" beside "A").
void CheckFileNames(const VersionList& list) {
  std::map<std::string, std::string> files;  // file name -> resource
  for (const ResourceInfo& resource : list.resources) {
    const auto [at, added] = files.emplace(resource.FileName(), resource.name);
    if (!added) {
      throw ResourceFormatError("resources \"" + at->second + "\" and \"" + resource.name +
                                "\" would share the pack file \"" + at->first + "\"");
    }
  }
  for (const auto& [file, resource] : files) {
    for (std::size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1)) {
      if (const auto folder = files.find(file.substr(0, slash)); folder != files.end()) {
        throw ResourceFormatError("the pack file of resource \"" + folder->second + "\" is a folder of \"" +
                                  resource + "\"'s");
      }
    }
  }
}

void CheckList(const VersionList& list) {
  std::map<std::string, std::vector<std::string>> resource_variants;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> asset_holders;  // (variant, resource)
  for (const ResourceInfo& resource : list.resources) {
    CheckResourceName(resource.name, "resource");
    CheckVariant(resource.variant);
    for (const std::string& group : resource.groups) {
      CheckGroup(group);
    }
    if (resource.length < 0 || resource.compressed_length < 0) {
      throw ResourceFormatError("resource \"" + resource.name + "\" has a negative length");
    }
    auto& variants = resource_variants[resource.name];
    if (std::find(variants.begin(), variants.end(), resource.variant) != variants.end()) {
      throw ResourceFormatError("resource \"" + resource.name + "\" is listed twice");
    }
    variants.push_back(resource.variant);
    std::set<std::string_view> own;
    for (const std::string& asset : resource.assets) {
      CheckResourceName(asset, "asset");
      if (!own.insert(asset).second) {
        throw ResourceFormatError("asset \"" + asset + "\" is listed twice in resource \"" + resource.name + "\"");
      }
      auto& holders = asset_holders[asset];
      for (const auto& [variant, holder] : holders) {
        if (Overlap(variant, resource.variant)) {
          throw ResourceFormatError("asset \"" + asset + "\" is held by both \"" + holder + "\" and \"" +
                                    resource.name + "\"");
        }
      }
      holders.emplace_back(resource.variant, resource.name);
    }
  }
  CheckFileNames(list);
}

std::vector<std::string> ReadTexts(ResourceByteReader& reader, std::size_t count_size) {
  const auto count = reader.Unsigned(count_size);
  if (count > reader.Left() / 2) {
    throw ResourceFormatError("version list declares more names than it holds");
  }
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    texts.push_back(reader.Text());
  }
  return texts;
}

}  // namespace

bool ResourceInfo::InGroup(std::string_view group) const {
  return group.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::string ResourceInfo::FileName() const {
  return variant.empty() ? name + ".pack" : name + "." + variant + ".pack";
}

base::Bytes EncodeVersionList(const VersionList& list) {
  CheckList(list);
  base::Bytes out(kMagic.begin(), kMagic.end());
  AppendUnsigned(out, VersionList::kFormat, 2);
  AppendUnsigned(out, static_cast<std::uint32_t>(list.internal_resource_version), 4);
  AppendUnsigned(out, list.resources.size(), 4);
  for (const ResourceInfo& resource : list.resources) {
    AppendText(out, resource.name);
    AppendText(out, resource.variant);
    AppendUnsigned(out, resource.groups.size(), 2);
    for (const std::string& group : resource.groups) {
      AppendText(out, group);
    }
    for (const std::int32_t value :
         {resource.length, resource.hash_code, resource.compressed_length, resource.compressed_hash_code}) {
      AppendUnsigned(out, static_cast<std::uint32_t>(value), 4);
    }
    AppendUnsigned(out, resource.assets.size(), 4);
    for (const std::string& asset : resource.assets) {
      AppendText(out, asset);
    }
  }
  AppendUnsigned(out, static_cast<std::uint32_t>(ResourceHashCode(out)), 4);
  return out;
}

VersionList DecodeVersionList(base::ByteSpan bytes) {
  if (bytes.size() < 4) {
    throw ResourceFormatError("version list is cut short");
  }
  const base::ByteSpan body = bytes.first(bytes.size() - 4);
  ResourceByteReader checksum(bytes.last(4), kWhat);
  ResourceByteReader reader(body, kWhat);
  reader.Expect(kMagic);
  if (const auto format = reader.Unsigned(2); format != VersionList::kFormat) {
    throw ResourceFormatError("version list format " + std::to_string(format) + " is not known");
  }
  if (checksum.Int32() != ResourceHashCode(body)) {
    throw ResourceFormatError("version list checksum does not match");
  }
  VersionList list;
  list.internal_resource_version = reader.Int32();
  const auto count = reader.Unsigned(4);
  if (count > reader.Left() / kMinResourceBytes) {
    throw ResourceFormatError("version list declares more resources than it holds");
  }
  list.resources.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    ResourceInfo& resource = list.resources.emplace_back();
    resource.name = reader.Text();
    resource.variant = reader.Text();
    resource.groups = ReadTexts(reader, 2);
    resource.length = reader.Int32();
    resource.hash_code = reader.Int32();
    resource.compressed_length = reader.Int32();
    resource.compressed_hash_code = reader.Int32();
    resource.assets = ReadTexts(reader, 4);
  }
  if (reader.Left() != 0) {
    throw ResourceFormatError("version list has bytes after its last resource");
  }
  CheckList(list);
  return list;
}

}  // namespace framework
