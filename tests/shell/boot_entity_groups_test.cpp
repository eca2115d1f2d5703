// The boot installs the project file's entity groups in the entity manager.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/boot_fixture.hpp"

namespace shell_test {
namespace {

TEST(BootEntityGroupsTest, TheEntitySectionsGroupsReachTheEntityManager) {
  test_support::BootFixture host(test_support::BootFixture::ScriptsOnly(
      true, R"({"entity": {"groups": [{"name": "LuaEntity", "instanceCapacity": 3, "instanceExpireTime": 5},
                                      {"name": "Effect"}]}})"));
  EXPECT_EQ(host.Eval<std::string>(R"(
    local entities = Framework.GameEntry.GetComponent(Framework.EntityComponent)
    return entities.EntityGroupCount .. " " .. tostring(entities:HasEntityGroup("LuaEntity")) .. " " ..
           tostring(entities:HasEntityGroup("Effect"))
  )"),
            "2 true true");
  EXPECT_THROW(test_support::BootFixture(test_support::BootFixture::ScriptsOnly(
                   true, R"({"entity": {"groups": [{"name": "A"}, {"name": "A"}]}})")),
               std::runtime_error);
}

}  // namespace
}  // namespace shell_test
