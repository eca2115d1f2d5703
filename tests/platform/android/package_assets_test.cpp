/*
 * Checks package assets against a real folder that is created before each test and removed after
 * it. Assets can be opened directly from a root path or through a static bridge that maps a class
 * name to a root.
 */
#include "platform/android/package_assets.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

class PackageAssetsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("brem_package_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Lua");
    std::ofstream(root_ / "Lua" / "a.lua.dat", std::ios::binary) << "bytes";
  }
  void TearDown() override {
    // Registrations are static and would otherwise outlast the folder they point to.
    android::ClassBridge::Clear();
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(PackageAssetsTest, ReadsFilesUnderTheRoot) {
  const android::PackageAssets assets(root_);
  EXPECT_TRUE(assets.isAssetExists("Lua/a.lua.dat"));
  EXPECT_FALSE(assets.isAssetExists("Lua/missing.dat"));
  // A folder is not an asset, even though the path exists.
  EXPECT_FALSE(assets.isAssetExists("Lua"));
  EXPECT_EQ(assets.getAssetString("Lua/a.lua.dat"), "bytes");
  EXPECT_THROW(assets.getAssetBytes("Lua/missing.dat"), std::runtime_error);
}

TEST_F(PackageAssetsTest, RefusesPathsOutOfThePackage) {
  const android::PackageAssets assets(root_);
  // A path that leaves the root throws even from the existence query, and with another exception
  // type than a missing file.
  EXPECT_THROW(assets.isAssetExists("../x"), std::invalid_argument);
  EXPECT_THROW(assets.getAssetBytes("/etc/hostname"), std::invalid_argument);
}

TEST_F(PackageAssetsTest, BridgeOpensOnlyTheRegisteredClass) {
  EXPECT_EQ(android::ClassBridge::OpenAssets("com.example.AndroidHelper"), nullptr);
  android::ClassBridge::RegisterAssets("com.example.AndroidHelper", root_);
  EXPECT_EQ(android::ClassBridge::OpenAssets("com.other.Helper"), nullptr);
  const auto assets = android::ClassBridge::OpenAssets("com.example.AndroidHelper");
  ASSERT_NE(assets, nullptr);
  EXPECT_TRUE(assets->isAssetExists("Lua/a.lua.dat"));
}

}  // namespace
