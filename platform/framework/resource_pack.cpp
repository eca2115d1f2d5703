/*
 * Writes and reads the pack layout: a header, one index entry per asset, then the assets' bytes.
 * BuildPack sizes the whole index first, because the entries hold offsets from the pack's start.
 * ReadPackIndex goes the other way and refuses an index whose entries do not fit the given pack
 * length.
 */
#include "platform/framework/resource_pack.hpp"

#include "platform/framework/resource_bytes.hpp"
#include "platform/framework/resource_formats.hpp"

namespace framework {

namespace {

constexpr std::string_view kMagic = "BRPK";
constexpr std::string_view kWhat = "pack index";
constexpr std::size_t kEntryFixedBytes = 2 + 8 + 8;

}  // namespace

base::Bytes BuildPack(const std::vector<std::pair<std::string, base::Bytes>>& assets) {
  base::Bytes index(kMagic.begin(), kMagic.end());
  AppendUnsigned(index, PackIndex::kFormat, 2);
  AppendUnsigned(index, assets.size(), 4);
  std::size_t index_size = index.size();
  for (const auto& [name, bytes] : assets) {
    CheckResourceName(name, "asset");
    index_size += kEntryFixedBytes + name.size();
  }
  std::map<std::string_view, bool> seen;
  // Asset bytes begin right after the index. One asset "a" of 5 bytes: 10 header bytes, 18 fixed
  // and 1 of name give offset 29, length 5.
  std::uint64_t offset = index_size;
  for (const auto& [name, bytes] : assets) {
    if (!seen.emplace(name, true).second) {
      throw ResourceFormatError("asset \"" + name + "\" is packed twice");
    }
    AppendText(index, name);
    AppendUnsigned(index, offset, 8);
    AppendUnsigned(index, bytes.size(), 8);
    offset += bytes.size();
  }
  for (const auto& [name, bytes] : assets) {
    index.insert(index.end(), bytes.begin(), bytes.end());
  }
  return index;
}

PackIndex ReadPackIndex(base::ByteSpan head, std::uint64_t pack_length) {
  ResourceByteReader reader(head, kWhat);
  reader.Expect(kMagic);
  if (const auto format = reader.Unsigned(2); format != PackIndex::kFormat) {
    throw ResourceFormatError("pack format " + std::to_string(format) + " is not known");
  }
  const auto count = reader.Unsigned(4);
  // Bounds the count before the reserve, so a damaged count cannot ask for a huge allocation.
  if (count > reader.Left() / kEntryFixedBytes) {
    throw ResourceFormatError("pack index declares more assets than it holds");
  }
  std::vector<std::pair<std::string, PackEntry>> read;
  read.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string name = reader.Text();
    PackEntry entry;
    entry.offset = reader.Unsigned(8);
    entry.length = reader.Unsigned(8);
    read.emplace_back(std::move(name), entry);
  }
  const std::uint64_t index_end = reader.Offset();
  PackIndex index;
  for (auto& [name, entry] : read) {
    CheckResourceName(name, "asset");
    // Checked in a second pass, as index_end is known only after the last entry. Subtracting the
    // offset, already known not to exceed pack_length, avoids the overflow that offset + length
    // could have.
    if (entry.offset < index_end || entry.offset > pack_length || entry.length > pack_length - entry.offset) {
      throw ResourceFormatError("asset \"" + name + "\" lies outside its pack");
    }
    if (!index.entries.emplace(std::move(name), entry).second) {
      throw ResourceFormatError("pack index names an asset twice");
    }
  }
  return index;
}

}  // namespace framework
