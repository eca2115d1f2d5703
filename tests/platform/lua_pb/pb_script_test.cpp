// Descriptor sets reach scripts as ".pb" scripts through the host's loader.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/boot_fixture.hpp"

namespace lua_pb_test {
namespace {

// The descriptor bytes pass through WriteScript and LoadScript before pb.load sees them, so they
// must survive as binary. Getting 42 back through encode and decode shows that the loaded set
// really defines Plain, not just that loading raised no error.
TEST(PbScriptTest, ALoosePbScriptLoadsThroughLoadScriptAndPbLoad) {
  test_support::BootFixture host(test_support::BootFixture::ScriptsOnly());
  std::ifstream file(std::string(BREM_PB_SCHEMA_OUT) + "/kinds.pb", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  host.WriteScript("proto/kinds.pb", bytes.str());
  EXPECT_EQ(host.Eval<int>(R"lua(
    local pb = require "pb"
    assert(pb.load(Brem.LuaLoader.LoadScript("proto/kinds.pb")))
    return pb.decode("brem.test3.Plain", pb.encode("brem.test3.Plain", { i32 = 42 })).i32
  )lua"),
            42);
}

}  // namespace
}  // namespace lua_pb_test
