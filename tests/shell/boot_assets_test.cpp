// The boot sets the asset source: loose files below the project folder in
// editor resource mode, none until the resources are initialised otherwise.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/boot_fixture.hpp"

namespace shell_test {
namespace {

constexpr const char* kLoad = R"(
  local resources = Framework.GameEntry.GetComponent(Framework.ResourceComponent)
  outcome = "waiting"
  resources:LoadAsset("Assets/BundleResources/hello.txt", Framework.AssetType.Text, 0,
    function(name, asset) outcome = asset.text end,
    function(name, status, message) outcome = tostring(status) .. " " .. message end)
)";

TEST(BootAssetsTest, EditorModeLoadsLooseAssetsBelowTheProjectFolder) {
  struct Case {
    bool editor_mode;
    std::string outcome;
  };
  const Case cases[] = {
      {true, "hello"},
      {false, "2 the resources are not ready: no asset source for \"Assets/BundleResources/hello.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor_mode ? "editor" : "package");
    test_support::BootFixture host(test_support::BootFixture::ScriptsOnly(c.editor_mode));
    host.Write("Assets/BundleResources/hello.txt", "hello");
    host.Env().DoString(kLoad, "=test");
    EXPECT_EQ(host.Eval<std::string>("return outcome"), "waiting");
    host.Step();
    EXPECT_EQ(host.Eval<std::string>("return outcome"), c.outcome);
  }
}

}  // namespace
}  // namespace shell_test
