/*
 * Reads package files from a temporary folder that plays the package root, first directly and then
 * through the process-wide class bridge. Each test starts with one file in the folder, and the
 * bridge's registration is saved before the test body and restored after it.
 */
#include "platform/android/package_assets.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/temp_folder.hpp"

namespace android_test {
namespace {

class PackageAssetsTest : public testing::Test {
 protected:
  void SetUp() override { folder_.Write("Lua/a.lua.dat", "bytes"); }
  // The bridge is the process's; what the test registered goes with it.
  void TearDown() override { android::ClassBridge::Restore(std::move(registration_)); }

  test_support::TempFolder folder_;
  // Refers into folder_, so folder_ must stay declared first.
  const std::filesystem::path& root_ = folder_.Path();
  android::ClassBridge::Registration registration_ = android::ClassBridge::Current();
};

TEST_F(PackageAssetsTest, ReadsFilesUnderTheRoot) {
  const android::PackageAssets assets(root_);
  EXPECT_TRUE(assets.isAssetExists("Lua/a.lua.dat"));
  EXPECT_FALSE(assets.isAssetExists("Lua/missing.dat"));
  // A folder exists on disk but does not count as an asset.
  EXPECT_FALSE(assets.isAssetExists("Lua"));
  EXPECT_EQ(assets.getAssetString("Lua/a.lua.dat"), "bytes");
  EXPECT_THROW(assets.getAssetBytes("Lua/missing.dat"), std::runtime_error);
}

TEST_F(PackageAssetsTest, RefusesPathsOutOfThePackage) {
  const android::PackageAssets assets(root_);
  // A path that leaves the root is an invalid argument, unlike a missing file, which is a runtime
  // error on reading.
  EXPECT_THROW(assets.isAssetExists("../x"), std::invalid_argument);
  EXPECT_THROW(assets.getAssetBytes("/etc/hostname"), std::invalid_argument);
}

TEST_F(PackageAssetsTest, BridgeOpensOnlyTheRegisteredClassAndPutsBackWhatWasThere) {
  android::ClassBridge::Clear();
  EXPECT_EQ(android::ClassBridge::OpenAssets("com.example.AndroidHelper"), nullptr);
  android::ClassBridge::RegisterAssets("com.example.AndroidHelper", root_);
  EXPECT_EQ(android::ClassBridge::OpenAssets("com.other.Helper"), nullptr);
  const auto assets = android::ClassBridge::OpenAssets("com.example.AndroidHelper");
  ASSERT_NE(assets, nullptr);
  EXPECT_TRUE(assets->isAssetExists("Lua/a.lua.dat"));

  const auto saved = android::ClassBridge::Current();
  android::ClassBridge::RegisterAssets("com.other.Helper", root_ / "Lua");
  android::ClassBridge::Restore(saved);
  // Compares pointers: restoring must bring back the very object opened earlier, not an equal new
  // one.
  EXPECT_EQ(android::ClassBridge::OpenAssets("com.example.AndroidHelper"), assets);
}

}  // namespace
}  // namespace android_test
