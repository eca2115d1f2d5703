/*
 * Checks how a script name turns into bytes: which source answers first, what happens to the bytes
 * on the way, and which failures throw, warn or give nothing. Each test boots its own host, plants
 * files in that host's folders, calls the loader's static functions and compares the text that
 * comes back. The host's captured log is the second result to look at, since a missing script
 * shows up there and not as an exception. The last two tests boot with Android settings, where a
 * package folder takes the place of the streaming folder.
 */
#include "lua_host/lua_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "lua_host/android_utility.hpp"
#include "net/crypt.hpp"
#include "platform/android/package_assets.hpp"
#include "platform/engine/application.hpp"
#include "tests/support/boot_fixture.hpp"
#include "tests/support/error_message.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

std::string Text(const Brem::ScriptFile& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// The sealed bytes travel in a std::string, which carries its length, so zero bytes inside them
// survive.
std::string Sealed(std::string_view plain) {
  const auto bytes = Brem::Crypt::EncryptLuaScripts(base::Bytes(plain.begin(), plain.end()));
  return {bytes.begin(), bytes.end()};
}

// All three sources hold the script with different text, and the winner is deleted after each
// check, so the next result names the next source in order. Only the persistent copy is sealed;
// the other two show that bytes without an envelope pass through as they are.
TEST(LuaLoaderTest, PersistentWinsOverStreamingWhichWinsOverTheWorkTree) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.WriteScript("a", "return 'tree'");
  host.Write("StreamingAssets/Lua/a.dat", "return 'streaming'");
  host.Write("Persistent/Lua/a.dat", Sealed("return 'persistent'"));
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'persistent'");

  // The second load must look at the disk again: a result remembered from the first would still
  // say 'persistent'.
  std::filesystem::remove(host.Persistent() / "Lua/a.dat");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'streaming'");

  std::filesystem::remove(host.Streaming() / "Lua/a.dat");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("a")), "return 'tree'");
}

TEST(LuaLoaderTest, PathsWithPbSkipTheEnvelopeOpener) {
  BootFixture host(BootFixture::ScriptsOnly());
  const std::string sealed = Sealed("syntax = \"proto3\";");
  host.Write("Persistent/Lua/proto/login.pb.dat", sealed);
  host.Write("Persistent/Lua/proto/login.dat", sealed);
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("proto/login.pb")), sealed);
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("proto/login")), "syntax = \"proto3\";");
}

TEST(LuaLoaderTest, ByteOrderMarkIsRemovedAndLogged) {
  BootFixture host(BootFixture::ScriptsOnly());
  // The escape \xBF ends at 'r' because that is no hex digit. A script text starting with a digit
  // or a letter from a to f would need the literal split after the mark.
  host.WriteScript("bom", "\xEF\xBB\xBFreturn 1");
  host.WriteScript("only_bom", "\xEF\xBB\xBF");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("bom")), "return 1");
  // A file of nothing but the mark is a script that exists with no bytes, not a missing one.
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("only_bom")), "");
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Info, "检查到lua文件编码格式含有Bom,移除Bom -> "));
}

TEST(LuaLoaderTest, MissingScriptWarnsAndGivesNone) {
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_FALSE(Brem::LuaLoader::LoadScript("nowhere").has_value());
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Warning, "File not exit:Lua/nowhere.dat"));

  // Drops the warning of the load above, so both warnings counted below come from the one
  // CallScript.
  host.Log().Clear();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Brem::LuaLoader::CallScript("nowhere")));
  EXPECT_EQ(host.Log().Count(framework::LogLevel::Warning), 2u);
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "not find nowhere"));
}

TEST(LuaLoaderTest, PathsThatLeaveTheirFolderAreRefused) {
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_THROW(Brem::LuaLoader::LoadScript("../../etc/passwd"), std::invalid_argument);
  // This path goes one folder down and then three up, so it ends two levels above its start
  // although it begins with an ordinary folder name.
  EXPECT_THROW(Brem::LuaLoader::LoadScript("game/../../../x"), std::invalid_argument);
}

// Unlike LoadScript, these two throw for a missing file. The texts are compared whole, including
// the blank after the colon that only the persistent message has.
TEST(LuaLoaderTest, PersistentAndStreamingReadsOfMissingFilesRaise) {
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_EQ(test_support::MessageOf<std::runtime_error>([] { Brem::LuaLoader::LoadPersistent("x.dat"); }),
            "Not exist PersistentData path: x.dat");
  EXPECT_EQ(test_support::MessageOf<std::runtime_error>([] { Brem::LuaLoader::LoadStreamAsset("x.dat"); }),
            "Not exist Streaming Assets path:x.dat");
}

TEST(LuaLoaderTest, DamagedEnvelopeReachesTheCaller) {
  BootFixture host(BootFixture::ScriptsOnly());
  // The head marks the file as sealed, and the 16 filler bytes after it cannot be opened. The
  // exception must pass through LoadScript and not end as a warning with no script.
  host.Write("Persistent/Lua/broken.dat", Brem::Crypt::LuaHeadName() + std::string(16, 'x'));
  EXPECT_THROW(Brem::LuaLoader::LoadScript("broken"), std::exception);
}

TEST(LuaLoaderTest, PackageModeServesTheBundle) {
  BootFixture host(BootFixture::ScriptsOnly(false));
  // Bundle names carry the "Lua/" folder and the ".lua" ending, while callers ask for "game/a"
  // only. The script exists nowhere but in this bundle, so both the loader and Lua's require must
  // have read it from there.
  host.Lua().DecodeLuaBytes(
      Brem::ScriptBundle::Write({{"Lua/game/a.lua", {'r', 'e', 't', 'u', 'r', 'n', ' ', '5'}}}));
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("game/a")), "return 5");
  EXPECT_EQ(host.Eval<int>("return require('game/a')"), 5);
}

TEST(LuaLoaderTest, DoStringLogsFailuresWithTheChunkName) {
  BootFixture host(BootFixture::ScriptsOnly());
  // The line break puts the error call on the second line of the chunk, which is where the
  // "game/bad:2:" expected below comes from.
  const std::string bad = "local x = \n error('boom')";
  const auto result = Brem::LuaLoader::DoString({bad.begin(), bad.end()}, "game/bad", false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(result));
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "DoString failed.game/bad- "));
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "game/bad:2: boom"));
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "stack traceback"));
}

// On the Android platform the streaming source is the package, read through
// the asset helper class.
const BootFixture::Setup kAndroid = BootFixture::ScriptsOnly(
    true, R"({"application": {"platform": "Android"}, "android": {"packageAssets": "package"}})");

TEST(AndroidSourceTest, WithoutTheHelperClassTheReadFailsWithThePluginMessage) {
  BootFixture host(kAndroid);
  // The host is up before the classes are cleared, so only the read meets the lack of a helper; it
  // throws and does not count the script as missing.
  android::ClassBridge::Clear();
  EXPECT_THAT(test_support::MessageOf<std::runtime_error>([] { Brem::LuaLoader::LoadScript("game/a"); }),
              testing::HasSubstr("[AndroidPlugin]Error on Android Plugin."));
}

TEST(AndroidSourceTest, PackageAssetsServeTheStreamingSource) {
  BootFixture host(kAndroid);
  // LoadScript builds "Lua/game/a.dat" from the short name, while GetAssetString takes that whole
  // path, relative to the package folder.
  host.Write("package/Lua/game/a.dat", "return 'from the package'");
  EXPECT_EQ(Text(Brem::LuaLoader::LoadScript("game/a")), "return 'from the package'");
  EXPECT_EQ(Brem::AndroidUtility::GetAssetString("Lua/game/a.dat"), "return 'from the package'");
  EXPECT_THROW(Brem::AndroidUtility::IsAssetExists("../outside"), std::invalid_argument);
}

}  // namespace
}  // namespace brem_test
