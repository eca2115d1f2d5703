/*
 * Checks where LuaLoader finds a script and what it does to the bytes on the way. A name such as
 * "a" is looked up as Lua/a.dat in the persistent folder, then in the streaming source, then as a
 * loose .lua file of the work tree; package mode serves the decoded bundle instead. Sealed content
 * is opened and a byte order mark removed before the bytes are returned. The Android tests swap
 * the streaming folder for package assets, which needs both a new application configuration and a
 * registered helper class.
 */
#include "lua_host/lua_loader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lua_host/android_utility.hpp"
#include "lua_host_support.hpp"
#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"

namespace {

using lua_host_test::LuaHostFixture;

std::string Text(const Brem::ScriptFile& bytes) {
  // The marker keeps a script that was not found apart from one that is empty.
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// Wraps plain text in the encrypted envelope that LoadScript recognises by its header.
std::string Sealed(std::string_view plain) {
  const auto bytes = Brem::Crypt::EncryptLuaScripts(Brem::Bytes(plain.begin(), plain.end()));
  return {bytes.begin(), bytes.end()};
}

TEST(LuaLoaderTest, PersistentWinsOverStreamingWhichWinsOverTheWorkTree) {
  LuaHostFixture host;
  // One name exists in all three places with different text, so the result tells which source
  // answered. The persistent copy is sealed and the streaming copy plain: both forms are accepted.
  host.WriteScript("a", "return 'tree'");
  host.Write("StreamingAssets/Lua/a.dat", "return 'streaming'");
  host.Write("Persistent/Lua/a.dat", Sealed("return 'persistent'"));
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'persistent'");

  // Removing the winner uncovers the next source, which also shows that the earlier result was not
  // cached.
  std::filesystem::remove(host.Persistent() / "Lua/a.dat");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'streaming'");

  std::filesystem::remove(host.Streaming() / "Lua/a.dat");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'tree'");
}

TEST(LuaLoaderTest, PathsWithPbSkipTheEnvelopeOpener) {
  LuaHostFixture host;
  const std::string sealed = Sealed("syntax = \"proto3\";");
  // The same sealed bytes go under two names, so only the path can explain the different results:
  // the one with "pb" comes back still sealed, the other opened.
  host.Write("Persistent/Lua/proto/login.pb.dat", sealed);
  host.Write("Persistent/Lua/proto/login.dat", sealed);
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("proto/login.pb")), sealed);
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("proto/login")), "syntax = \"proto3\";");
}

TEST(LuaLoaderTest, ByteOrderMarkIsRemovedAndLogged) {
  LuaHostFixture host;
  host.WriteScript("bom", "\xEF\xBB\xBFreturn 1");
  // A file of just the three mark bytes becomes a script that is present but empty, not a missing
  // one.
  host.WriteScript("only_bom", "\xEF\xBB\xBF");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("bom")), "return 1");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("only_bom")), "");
  // Log texts are matched literally here and below, so a change of wording in the loader breaks
  // these checks.
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Info, "检查到lua文件编码格式含有Bom,移除Bom -> "));
}

TEST(LuaLoaderTest, MissingScriptWarnsAndGivesNone) {
  LuaHostFixture host;
  EXPECT_FALSE(Brem::LuaLoader::LoadScript("nowhere").has_value());
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Warning, "File not exit:Lua/nowhere.dat"));

  // Drops the warning of the direct call above, so that the count below covers CallScript alone.
  host.Log()->Clear();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Brem::LuaLoader::CallScript("nowhere")));
  EXPECT_EQ(host.Log()->Count(framework::LogLevel::Warning), 2u);
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Error, "not find nowhere"));
}

TEST(LuaLoaderTest, PathsThatLeaveTheirFolderAreRefused) {
  LuaHostFixture host;
  EXPECT_THROW(Brem::LuaLoader::LoadScript("../../etc/passwd"), std::invalid_argument);
  // Starting in a proper subfolder does not help: one level down and three up ends outside the
  // script root. Such a path raises, whereas a missing script gives an empty result.
  EXPECT_THROW(Brem::LuaLoader::LoadScript("game/../../../x"), std::invalid_argument);
}

TEST(LuaLoaderTest, PersistentAndStreamingReadsOfMissingFilesRaise) {
  LuaHostFixture host;
  try {
    Brem::LuaLoader::LoadPersistent("x.dat");
    // FAIL returns from the test, so the catch block is reached only by an exception from the
    // loader.
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Not exist PersistentData path: x.dat");
  }
  try {
    Brem::LuaLoader::LoadStreamAsset("x.dat");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Not exist Streaming Assets path:x.dat");
  }
}

TEST(LuaLoaderTest, DamagedEnvelopeReachesTheCaller) {
  LuaHostFixture host;
  // The header marks the file as sealed, but the 16 filler bytes cannot be opened. The exception
  // goes to the caller; the loader does not treat the file as missing and try the next source.
  host.Write("Persistent/Lua/broken.dat", Brem::Crypt::LuaHeadName() + std::string(16, 'x'));
  EXPECT_THROW(Brem::LuaLoader::LoadScript("broken"), std::exception);
}

TEST(LuaLoaderTest, PackageModeServesTheBundle) {
  LuaHostFixture host(false);
  host.Lua().DecodeLuaBytes(
      Brem::ScriptBundle::Write({{"Lua/game/a.lua", {'r', 'e', 't', 'u', 'r', 'n', ' ', '5'}}}));
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("game/a")), "return 5");
  EXPECT_EQ(host.Eval<int>("return require('game/a')"), 5);
}

TEST(LuaLoaderTest, DoStringLogsFailuresWithTheChunkName) {
  LuaHostFixture host;
  // The error stands on the second line, so "game/bad:2:" proves that the chunk name passed to
  // DoString reaches Lua.
  const std::string bad = "local x = \n error('boom')";
  const auto result = Brem::LuaLoader::DoString({bad.begin(), bad.end()}, "game/bad", false);
  // The failure ends in the log and the caller just gets the empty result, unlike
  // LuaComponent::DoString, which hands back the error text for a chunk that does not compile.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Error, "DoString failed.game/bad- "));
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Error, "game/bad:2: boom"));
  EXPECT_TRUE(host.Log()->Contains(framework::LogLevel::Error, "stack traceback"));
}

}  // namespace

namespace {

// On the Android platform the streaming source is the package, read through
// the asset helper class.
class AndroidSourceTest : public testing::Test {
 protected:
  // Call this after building the host: the fixture's constructor configures the application too
  // and would replace the Android platform set here.
  void UseAndroid(const LuaHostFixture& host) {
    engine::ApplicationConfig config;
    config.platform = engine::RuntimePlatform::Android;
    config.persistent_data_path = host.Persistent();
    config.streaming_assets_path = host.Streaming();
    config.device_id = "test-device";
    engine::Application::Configure(config);
  }
  // Class registrations are shared by the whole process. Clearing them keeps one test's helper
  // from answering in the test that expects none.
  void TearDown() override { android::ClassBridge::Clear(); }
};

TEST_F(AndroidSourceTest, WithoutTheHelperClassTheReadFailsWithThePluginMessage) {
  LuaHostFixture host;
  UseAndroid(host);
  try {
    Brem::LuaLoader::LoadScript("game/a");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("[AndroidPlugin]Error on Android Plugin."), std::string::npos);
  }
}

TEST_F(AndroidSourceTest, PackageAssetsServeTheStreamingSource) {
  LuaHostFixture host;
  UseAndroid(host);
  // The file lies in neither the persistent nor the streaming folder, so its text can only have
  // come through the registered package.
  host.Write("package/Lua/game/a.dat", "return 'from the package'");
  android::ClassBridge::RegisterAssets(std::string(android::AssetHelperClassName()),
                                       host.Folder() / "package");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("game/a")), "return 'from the package'");
  // GetAssetString takes the full path inside the package, where LoadScript adds "Lua/" and ".dat"
  // itself.
  EXPECT_EQ(Brem::AndroidUtility::GetAssetString("Lua/game/a.dat"), "return 'from the package'");
  EXPECT_THROW(Brem::AndroidUtility::IsAssetExists("../outside"), std::invalid_argument);
}

}  // namespace
