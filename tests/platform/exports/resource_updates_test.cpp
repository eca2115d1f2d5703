// The resource manager's versions, packs and updates from Lua, on packs
// shipped in the streaming folder (nothing leaves the process).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/base/files.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/resource_formats.hpp"
#include "platform/framework/resource_pack.hpp"
#include "platform/framework/version_list.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using testing::HasSubstr;

// A small resource pack and its version list are written into the resource component's read-only
// folder, then initialised from Lua and read back. The files have to be in place before the script
// calls InitResources, and a world step follows before the results are read. The test then walks
// through the refusals of the update calls, first by resource mode, then by the lack of a check,
// and last by the kind of address.
void WriteBytes(const std::filesystem::path& path, const base::Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The view is given an explicit size because packed bytes may contain zeros, which would cut a
  // plain C string short.
  base::WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// One shipped resource holding "Lua/main.lua".
void ShipOnePack(const std::filesystem::path& folder) {
  const std::string script = "return 1";
  const base::Bytes pack = framework::BuildPack({{"Lua/main.lua", base::Bytes(script.begin(), script.end())}});
  const base::Bytes compressed = framework::DeflateResource(pack);
  framework::ResourceInfo info;
  info.name = "Lua";
  info.assets = {"Lua/main.lua"};
  // Length and hash are recorded twice, for the pack as built and for its deflated form. Only the
  // deflated bytes go to disk, so each pair must be taken from its own buffer.
  info.length = static_cast<int>(pack.size());
  info.hash_code = framework::ResourceHashCode(pack);
  info.compressed_length = static_cast<int>(compressed.size());
  info.compressed_hash_code = framework::ResourceHashCode(compressed);
  // The info names its own file, so this comes after its fields are filled in.
  WriteBytes(folder / info.FileName(), compressed);
  framework::VersionList list;
  list.internal_resource_version = 7;
  list.resources = {info};
  // The version list is encoded first and then deflated, like the pack itself.
  WriteBytes(folder / framework::VersionList::kFileName,
             framework::DeflateResource(framework::EncodeVersionList(list)));
}

TEST(ResourceUpdatesExportsTest, ScriptsInitialiseShippedPacksAndSeeTheUpdateMembersAndRecords) {
  ExportsHost host;
  auto& resources = *host.Root().GetComponent<framework::ResourceComponent>();
  ShipOnePack(resources.ReadOnlyPath());
  // The variables are Lua globals so that the next Run can still see them.
  host.Run(R"(
    resources = Framework.GameEntry.GetComponent(Framework.ResourceComponent)
    done = false
    resources:InitResources(function() done = true end)
  )");
  host.World().Step(0.016f);
  const scripting::LuaResults seen = host.Run(R"(
    local ids = {
      Framework.ResourceUpdateStartEventArgs.EventId, Framework.ResourceUpdateChangedEventArgs.EventId,
      Framework.ResourceUpdateSuccessEventArgs.EventId, Framework.ResourceUpdateFailureEventArgs.EventId }
    local distinct = {}
    for _, id in ipairs(ids) do distinct[id] = true end
    local count = 0
    for _ in pairs(distinct) do count = count + 1 end
    return done, resources.InternalResourceVersion, resources.UpdateRetryCount, resources.IsBusy, count,
           Framework.CheckVersionListResult.NeedUpdate == Framework.CheckVersionListResult.Updated
  )");
  EXPECT_TRUE(seen.As<bool>(0));
  // This is the internal_resource_version that ShipOnePack put in the list, which shows that the
  // shipped list was read.
  EXPECT_EQ(seen.As<int>(1), 7);
  EXPECT_EQ(seen.As<int>(2), 3);
  EXPECT_FALSE(seen.As<bool>(3));
  // The ids serve as table keys, where equal ones would fall together, so a count of 4 proves that
  // the four events differ.
  EXPECT_EQ(seen.As<int>(4), 4);
  EXPECT_FALSE(seen.As<bool>(5));
  // Reading through the component's asset source gives the script's text back from the deflated
  // pack.
  const auto read = resources.GetAssetSource()->Read("Lua/main.lua");
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "return 1");
  EXPECT_THAT(host.ErrorOf(R"(resources:UpdateResources("", function() end))"),
              HasSubstr("UpdateResources is for updatable mode"));
  // With the mode changed, the same call gets past the mode check and stops at the next one.
  resources.SetResourceMode(framework::ResourceMode::Updatable);
  EXPECT_THAT(host.ErrorOf(R"(resources:UpdateResources("", function() end))"),
              HasSubstr("UpdateResources needs a resource check first"));
  EXPECT_THAT(host.ErrorOf(R"(resources:SetUpdatePrefixUri("http://example.com/x"))"),
              HasSubstr("must be https"));
}

}  // namespace
}  // namespace exports_test
