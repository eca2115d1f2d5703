#include "lua_host/asset_utility.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AssetUtilityTest, PathTemplatesPutTheNameInItsFolder) {
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_EQ(host.Eval<std::string>(R"(
    local u = Brem.AssetUtility
    return table.concat({u.GetAssetPath("a/b.txt"), u.GetPrefabPath("Hero"), u.GetUIImagePath("A/c.png"),
                         u.GetMusicAsset("theme.wav")}, " "))"),
            "Assets/BundleResources/a/b.txt Assets/BundleResources/Prefabs/Hero.prefab "
            "Assets/BundleResources/UI/A/c.png Assets/BundleResources/Sounds/theme.wav");
}

TEST(AssetUtilityTest, CleanUTF8BomDropsTheMarkOnlyBeforeMoreBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF"
       "abc",
       "abc"},
      {"\xEF\xBB\xBF"
       "a",
       "a"},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"abc\xEF\xBB\xBF", "abc\xEF\xBB\xBF"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const base::Bytes out = Brem::AssetUtility::CleanUTF8Bom(base::Bytes(c.in.begin(), c.in.end()));
    EXPECT_EQ(std::string(out.begin(), out.end()), c.out) << c.in;
  }
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_EQ(host.Eval<std::string>("return Brem.AssetUtility.CleanUTF8Bom('\\xEF\\xBB\\xBFx')"), "x");
}

TEST(AssetUtilityTest, SaveFileReplacesAFileInThePersistentFolderAndRefusesNamesThatLeaveIt) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Eval<bool>("Brem.AssetUtility.SaveFile('notes.txt', 'old') return true");
  host.Eval<bool>("Brem.AssetUtility.SaveFile('notes.txt', 'n\\u{E9}w') return true");
  EXPECT_EQ(ReadFile(host.Persistent() / "notes.txt"), "n\xC3\xA9w") << "UTF-8, no byte-order mark";

  const std::filesystem::path outside = host.Persistent().parent_path() / "escaped.txt";
  for (const std::string& name :
       std::vector<std::string>{"../escaped.txt", "sub/../../escaped.txt", outside.string()}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(
        host.Eval<bool>("Brem.AssetUtility.SaveFile(" + std::string("'") + name + "', 'x') return true"),
        std::exception);
  }
  EXPECT_FALSE(std::filesystem::exists(outside));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(host.Persistent())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(std::count(left.begin(), left.end(), "notes.txt"), 1);
  for (const std::string& name : left) {
    EXPECT_EQ(name.find(".tmp."), std::string::npos) << "no temporary file stays: " << name;
  }
}

}  // namespace
}  // namespace brem_test
