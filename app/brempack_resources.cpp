#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/brempack_command.hpp"
#include "platform/base/files.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/resource_signature.hpp"
#include "platform/framework/version_list.hpp"

namespace brempack {

namespace fs = std::filesystem;

namespace {

struct ResourcesOptions {
  fs::path folder;
  fs::path output;
  std::int32_t version = 0;
  std::set<std::string> variants;  // empty: every variant found
  std::map<std::string, std::vector<std::string>> groups;
  std::optional<fs::path> sign_key;
};

std::int32_t ParseVersion(std::string_view text) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(std::string(text), &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value <= 0 || value > std::numeric_limits<std::int32_t>::max()) {
    throw UsageError("--version needs a whole number from 1 to 2147483647");
  }
  return static_cast<std::int32_t>(value);
}

ResourcesOptions ParseResourcesOptions(std::span<const std::string_view> args) {
  ResourcesOptions options;
  bool have_folder = false;
  bool have_output = false;
  bool have_version = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value = [&]() -> std::string_view {
      if (i + 1 >= args.size()) {
        throw UsageError(std::string(arg) + " needs a value");
      }
      return args[++i];
    };
    if (arg == "-o" || arg == "--output") {
      options.output = fs::path(value());
      have_output = true;
    } else if (arg == "--version") {
      options.version = ParseVersion(value());
      have_version = true;
    } else if (arg == "--variant") {
      options.variants.emplace(value());
    } else if (arg == "--group") {
      const std::string_view pair = value();
      const std::size_t equals = pair.find('=');
      if (equals == 0 || equals == std::string_view::npos || equals + 1 == pair.size()) {
        throw UsageError("--group needs RESOURCE=GROUP");
      }
      options.groups[std::string(pair.substr(0, equals))].emplace_back(pair.substr(equals + 1));
    } else if (arg == "--sign-key") {
      options.sign_key = fs::path(value());
    } else if (arg.starts_with("-")) {
      throw UsageError("unknown option " + std::string(arg));
    } else if (have_folder) {
      throw UsageError("only one ASSET_DIR, please");
    } else {
      options.folder = fs::path(arg);
      have_folder = true;
    }
  }
  if (!have_folder) {
    throw UsageError("ASSET_DIR is missing");
  }
  if (!have_output) {
    throw UsageError("-o OUT is missing");
  }
  if (!have_version) {
    throw UsageError("--version N is missing");
  }
  if (!fs::is_directory(options.folder)) {
    throw std::runtime_error(options.folder.string() + " is not a folder");
  }
  return options;
}

struct PackSource {
  framework::ResourceInfo info;
  std::vector<std::pair<std::string, fs::path>> files;  // asset name, file
};

// Each first-level folder of the asset folder is one resource of its name
// ("NAME@VARIANT": the VARIANT variant of NAME); files at the top form the
// resource "Root". Asset names are the paths inside the asset folder, without
// the "@VARIANT". Links are not followed.
std::map<std::pair<std::string, std::string>, PackSource> FindResources(const ResourcesOptions& options) {
  std::map<std::pair<std::string, std::string>, PackSource> resources;
  for (auto it = fs::recursive_directory_iterator(options.folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) {
      throw std::runtime_error(it->path().string() + " is a link; packs hold plain files only");
    }
    if (!it->is_regular_file()) {
      continue;
    }
    const std::string relative = it->path().lexically_relative(options.folder).generic_string();
    const std::size_t slash = relative.find('/');
    std::string name = "Root";
    std::string variant;
    std::string asset = relative;
    if (slash != std::string::npos) {
      name = relative.substr(0, slash);
      if (const std::size_t at = name.find('@'); at != std::string::npos) {
        variant = name.substr(at + 1);
        name.resize(at);
        asset = name + relative.substr(slash);
      }
    }
    if (!variant.empty() && !options.variants.empty() && !options.variants.contains(variant)) {
      continue;
    }
    framework::CheckResourceName(asset, "asset");
    PackSource& source = resources[{name, variant}];
    source.info.name = name;
    source.info.variant = variant;
    source.files.emplace_back(asset, it->path());
  }
  for (const std::string& variant : options.variants) {
    const bool found = std::any_of(resources.begin(), resources.end(),
                                   [&](const auto& resource) { return resource.first.second == variant; });
    if (!found) {
      throw std::runtime_error("no folder holds the variant \"" + variant + "\"");
    }
  }
  for (const auto& [resource, groups] : options.groups) {
    const bool found = std::any_of(resources.begin(), resources.end(),
                                   [&](const auto& entry) { return entry.first.first == resource; });
    if (!found) {
      throw std::runtime_error("--group names the resource \"" + resource + "\", which the folder does not hold");
    }
  }
  return resources;
}

// The host refuses a pack or list inflated past kMaxResourceLength, so
// nothing larger is made.
std::int32_t HostLength(std::uint64_t size, const std::string& what) {
  if (size > static_cast<std::uint64_t>(framework::kMaxResourceLength)) {
    throw std::runtime_error(what + " would be larger than the " +
                             std::to_string(framework::kMaxResourceLength >> 20) +
                             " MiB the host accepts; split its folder into smaller resources");
  }
  return static_cast<std::int32_t>(size);
}

void WriteServed(const fs::path& path, const base::Bytes& bytes) {
  fs::create_directories(path.parent_path());
  base::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            base::Permissions::Shareable);
}

}  // namespace

int RunResources(std::span<const std::string_view> args) {
  const ResourcesOptions options = ParseResourcesOptions(args);
  auto resources = FindResources(options);
  framework::VersionList list;
  list.internal_resource_version = options.version;
  std::uint64_t compressed_total = 0;
  // Nothing is written until everything is made; the list goes last, so a
  // server never offers a list whose packs are not there yet.
  std::vector<std::pair<fs::path, base::Bytes>> outputs;
  for (auto& [key, source] : resources) {
    std::sort(source.files.begin(), source.files.end());
    // Checked before reading, so a huge folder is refused at once.
    std::uint64_t asset_bytes = 0;
    for (const auto& file : source.files) {
      asset_bytes += fs::file_size(file.second);
    }
    HostLength(asset_bytes, "pack " + source.info.FileName());
    std::vector<std::pair<std::string, base::Bytes>> assets;
    for (const auto& [asset, file] : source.files) {
      assets.emplace_back(asset, base::ReadFileBytes(file));
      source.info.assets.push_back(asset);
    }
    if (const auto groups = options.groups.find(source.info.name); groups != options.groups.end()) {
      source.info.groups = groups->second;
    }
    const base::Bytes pack = framework::BuildPack(assets);
    const base::Bytes compressed = framework::DeflateResource(pack);
    source.info.length = HostLength(pack.size(), "pack " + source.info.FileName());
    source.info.hash_code = framework::ResourceHashCode(pack);
    source.info.compressed_length = HostLength(compressed.size(), "pack " + source.info.FileName());
    source.info.compressed_hash_code = framework::ResourceHashCode(compressed);
    compressed_total += compressed.size();
    outputs.emplace_back(options.output / source.info.FileName(), compressed);
    list.resources.push_back(source.info);
  }
  const base::Bytes plain = framework::EncodeVersionList(list);
  const base::Bytes compressed = framework::DeflateResource(plain);
  const fs::path list_path = options.output / framework::VersionList::kFileName;
  if (options.sign_key) {
    outputs.emplace_back(fs::path(list_path.string() + ".sig"), framework::SignResource(compressed, *options.sign_key));
  }
  outputs.emplace_back(list_path, compressed);
  nlohmann::ordered_json reply = {
      {"ForceGameUpdate", false},
      {"GameUpdateUrl", ""},
      {"StandaloneAppUrl", ""},
      {"IosAppUrl", ""},
      {"AndroidAppUrl", ""},
      {"LatestGameVersion", ""},
      {"InternalGameVersion", 0},
      {"InternalResourceVersion", options.version},
      {"VersionListLength", HostLength(plain.size(), "version list")},
      {"VersionListHashCode", framework::ResourceHashCode(plain)},
      {"VersionListZipLength", HostLength(compressed.size(), "version list")},
      {"VersionListZipHashCode", framework::ResourceHashCode(compressed)},
  };
  const std::string reply_text = reply.dump(2) + "\n";
  outputs.emplace_back(options.output / "version.json", base::Bytes(reply_text.begin(), reply_text.end()));
  for (const auto& [path, bytes] : outputs) {
    WriteServed(path, bytes);
  }
  std::cout << "packed " << list.resources.size() << " resources of version " << options.version << " from "
            << options.folder.string() << " -> " << options.output.string() << " (" << compressed_total
            << " compressed bytes" << (options.sign_key ? ", list signed" : "") << ")\n";
  return 0;
}

}  // namespace brempack
