// Asset loading from Lua: callbacks with the asset, duration, status, message
// and user data, and the asset types scripts read.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/loose_asset_source.hpp"
#include "platform/framework/resource_component.hpp"
#include "tests/platform/exports/exports_support.hpp"
#include "tests/support/temp_folder.hpp"

namespace exports_test {
namespace {

// Queues four loads, runs one frame, and then reads the outcomes that the callbacks recorded in
// seen. That table is a Lua global because every Run call is a chunk of its own, and a local would
// be gone by the next one.
TEST(AssetLoadingExportsTest, ScriptsLoadAssetsAndLearnEachOutcome) {
  ExportsHost host;
  test_support::TempFolder project;
  project.Write("Assets/hello.txt", "hello");
  // 4000 samples at a frequency of 8000 make 0.5 seconds, the length checked below.
  project.Write("Assets/theme.clip",
                R"({"format": "brem-clip", "version": 1, "frequency": 8000, "channels": 1, "samples": 4000})");
  // The source is rooted at the temporary folder, so a name such as Assets/hello.txt is a path
  // relative to it.
  framework::GameEntry::GetComponent<framework::ResourceComponent>()->SetAssetSource(
      std::make_shared<framework::LooseAssetSource>(project.Path()));
  // The number after the asset type orders the work: the clip has 2, the texture 1 and the text 0,
  // and they finish in that order although the text was queued first. The last argument comes back
  // to the callback as given, be it a string, a table or a number.
  scripting::LuaResults queued = host.Run(R"(
    local resources = Framework.GameEntry.GetComponent(Framework.ResourceComponent)
    seen = {}
    local function ok(name, asset, duration, data)
      seen[#seen + 1] = { name = name, asset = asset, duration = duration, data = data }
    end
    local function failed(name, status, message, data)
      seen[#seen + 1] = { name = name, status = status, message = message, data = data }
    end
    resources:LoadAsset("Assets/hello.txt", Framework.AssetType.Text, 0, ok, failed, "text")
    resources:LoadAsset("Assets/theme.clip", Framework.AssetType.SoundClip, 2, ok, failed, { n = 7 })
    resources:LoadAsset("Assets/hello.txt", Framework.AssetType.Texture, 1, ok, failed, 3)
    resources:LoadAsset("Assets/none", Framework.AssetType.Bytes, 1, ok)
    return resources.PendingLoadCount, #seen
  )");
  // No load finishes inside LoadAsset: all four are pending and no callback has run before the
  // world steps.
  EXPECT_EQ(queued.As<int>(0), 4);
  EXPECT_EQ(queued.As<int>(1), 0);
  host.World().Step(0.016f);
  scripting::LuaResults seen = host.Run(R"(
    local clip, failure, text = seen[1], seen[2], seen[3]
    return #seen, clip.asset.length, clip.asset.channels, clip.data.n, clip.duration >= 0,
           failure.status == Framework.LoadResourceStatus.AssetError, failure.message, failure.data,
           text.asset.text, text.data
  )");
  EXPECT_EQ(seen.As<int>(0), 3);  // the missing asset had no failure callback
  EXPECT_FLOAT_EQ(seen.As<float>(1), 0.5f);
  EXPECT_EQ(seen.As<int>(2), 1);
  EXPECT_EQ(seen.As<int>(3), 7);
  EXPECT_TRUE(seen.As<bool>(4));
  EXPECT_TRUE(seen.As<bool>(5));
  // The file exists but holds plain text, so it is the decoding as a texture that fails, and the
  // message carries the decoder's reason.
  EXPECT_EQ(seen.As<std::string>(6), "the asset \"Assets/hello.txt\" is not a valid Texture: PNG: no PNG signature");
  EXPECT_EQ(seen.As<int>(7), 3);
  EXPECT_EQ(seen.As<std::string>(8), "hello");
  EXPECT_EQ(seen.As<std::string>(9), "text");
  scripting::LuaResults unloaded = host.Run(R"(
    local resources = Framework.GameEntry.GetComponent(Framework.ResourceComponent)
    local held = resources.LoadedAssetCount
    resources:UnloadAsset("Assets/theme.clip")
    return held, resources.LoadedAssetCount, Engine.IsNull(seen[1].asset), Engine.IsNull(seen[3].asset)
  )");
  // The two failed loads hold nothing, which leaves the text and the clip. Unloading the clip
  // destroys it even though seen still refers to it, so the script's reference then reads as null.
  EXPECT_EQ(unloaded.As<int>(0), 2);
  EXPECT_EQ(unloaded.As<int>(1), 1);
  EXPECT_TRUE(unloaded.As<bool>(2));
  EXPECT_FALSE(unloaded.As<bool>(3));
}

}  // namespace
}  // namespace exports_test
