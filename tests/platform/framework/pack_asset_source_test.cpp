/*
 * Writes real pack files into a temporary folder and reads their assets back through
 * PackAssetSource. WritePack returns the record that describes a file, with lengths and hash codes
 * that fit it; the refusal test then spoils either the record or the bytes, so that the two
 * disagree in one chosen way. Bad packs are refused when the source is constructed, while an
 * unknown asset name is an ordinary result of Read.
 */
#include "platform/framework/pack_asset_source.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/base/files.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/temp_folder.hpp"

namespace framework_test {
namespace {

using framework::LoadResourceStatus;
using framework::PackAssetSource;
using framework::PackFile;
using ::testing::HasSubstr;

base::Bytes BytesOf(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

// The view points into BYTES, which must outlive it.
std::string_view TextOf(const base::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A pack of ASSETS written at PATH, installed or compressed.
PackFile WritePack(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& assets,
                   bool compressed) {
  std::vector<std::pair<std::string, base::Bytes>> content;
  PackFile file{{}, path, compressed};
  for (const auto& [name, text] : assets) {
    content.emplace_back(name, BytesOf(text));
    file.resource.assets.push_back(name);
  }
  // Both forms are built whichever one is written, so the record carries the plain and the
  // compressed figures for either kind of file.
  const base::Bytes pack = framework::BuildPack(content);
  const base::Bytes deflated = framework::DeflateResource(pack);
  // Only the last extension is dropped: "UI.pack" gives "UI", but "Lua.pack.z" gives "Lua.pack".
  file.resource.name = path.stem().string();
  file.resource.length = static_cast<int>(pack.size());
  // Taken over the plain pack even when the file is compressed, so it can be compared only after
  // inflating.
  file.resource.hash_code = framework::ResourceHashCode(pack);
  file.resource.compressed_length = static_cast<int>(deflated.size());
  file.resource.compressed_hash_code = framework::ResourceHashCode(deflated);
  base::WriteFileAtomically(path, TextOf(compressed ? deflated : pack));
  return file;
}

// A failed read comes back as its message in angle brackets, so a failing comparison shows the
// reason instead of an empty text.
std::string Text(const PackAssetSource& source, std::string_view name) {
  const framework::AssetBytes read = source.Read(name);
  return read.status == LoadResourceStatus::Success ? std::string(read.bytes.begin(), read.bytes.end())
                                                    : "<" + read.message + ">";
}

TEST(PackAssetSourceTest, AssetsOfInstalledAndShippedPacksAreReadAndAReplacedPackStaysAsItWas) {
  const test_support::TempFolder folder;
  const PackFile installed = WritePack(folder / "UI.pack", {{"UI/a.txt", "first"}, {"UI/empty", ""}}, false);
  const PackFile shipped = WritePack(folder / "Lua.pack.z", {{"Lua/main.lua", "return 1"}}, true);
  const PackAssetSource source({installed, shipped});
  EXPECT_EQ(source.AssetCount(), 3u);
  EXPECT_EQ(Text(source, "UI/a.txt"), "first");
  EXPECT_EQ(Text(source, "UI/empty"), "");
  EXPECT_EQ(Text(source, "Lua/main.lua"), "return 1");
  const framework::AssetBytes missing = source.Read("UI/none");
  EXPECT_EQ(missing.status, LoadResourceStatus::NotExist);
  EXPECT_EQ(missing.message, "Asset 'UI/none' is not in any installed pack.");

  // An update renames a new pack over the old one: this source keeps reading
  // the old one, a new source reads the new one.
  const PackFile replaced = WritePack(folder / "UI.pack", {{"UI/a.txt", "second"}}, false);
  EXPECT_EQ(Text(source, "UI/a.txt"), "first");
  EXPECT_EQ(Text(PackAssetSource({replaced}), "UI/a.txt"), "second");
}

TEST(PackAssetSourceTest, PacksThatDoNotMatchTheirResourceAreRefused) {
  const test_support::TempFolder folder;
  PackFile longer = WritePack(folder / "a.pack", {{"a", "x"}}, false);
  // The record now claims one byte more than the file has.
  longer.resource.length += 1;
  PackFile lacking = WritePack(folder / "b.pack", {{"b", "x"}}, false);
  lacking.resource.assets.push_back("b/other");
  PackFile wrong_hash = WritePack(folder / "c.pack.z", {{"c", "x"}}, true);
  // The compressed length and hash code still fit the file, so the fault lies in what the file
  // inflates to.
  wrong_hash.resource.hash_code += 1;
  PackFile garbage = WritePack(folder / "d.pack", {{"d", "x"}}, false);
  // The garbage has exactly the recorded length, so the length check passes and the opening bytes
  // are reached. The hash code no longer fits either, but the error expected is the one about the
  // magic.
  base::WriteFileAtomically(garbage.path, std::string(static_cast<std::size_t>(garbage.resource.length), 'g'));
  const struct {
    PackFile file;
    std::string error;
  } cases[] = {
      {longer, "is not a file of its length"},
      {lacking, "lacks its asset \"b/other\""},
      {wrong_hash, "does not match its hash code"},
      {garbage, "does not start with \"BRPK\""},
  };
  for (const auto& [file, error] : cases) {
    // Constructing the source has to throw by itself; no asset is read.
    EXPECT_THAT(test_support::MessageOf([&] { PackAssetSource source({file}); }), HasSubstr(error)) << error;
  }
}

}  // namespace
}  // namespace framework_test
