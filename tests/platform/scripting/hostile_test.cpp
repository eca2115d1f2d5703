#include <gmock/gmock.h>

#include "tests/platform/scripting/test_types.hpp"

namespace scripting_test {
namespace {

using ::testing::HasSubstr;

// Scripts with the whole debug library (a development switch) attack the
// binding: each attack ends in a Lua error or in nothing, never in a crash.
struct AttackCase {
  const char* name;
  const char* attack;  // runs with `w`, an engine object
  const char* error;   // a part of the error it gives, or null for none
};

class HostileScriptTest : public ::testing::TestWithParam<AttackCase> {};

TEST_P(HostileScriptTest, AttacksGiveLuaErrorsNeverACrash) {
  RegisterTestTypes();
  TestScene().widgets.clear();
  TestScene().Add("hero");
  scripting::EnvironmentOptions options;
  options.allow_debug = true;
  scripting::LuaEnvironment env(std::move(options));
  const std::string code = std::string("local w = Engine.Widget.Find('hero')\n") + GetParam().attack;
  if (GetParam().error == nullptr) {
    EXPECT_NO_THROW(env.DoString(code, "attack"));
  } else {
    try {
      env.DoString(code, "attack");
      ADD_FAILURE() << "no error";
    } catch (const scripting::LuaError& error) {
      EXPECT_THAT(error.what(), HasSubstr(GetParam().error));
    }
  }
  // Whatever the attack left behind is collected and released safely.
  env.FullCollect();
  EXPECT_EQ(env.DoString("return Engine.Widget.Find('hero'):Grow(1)", "after").As<int>(), 4);
  env.Dispose();
  TestScene().widgets.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileScriptTest,
    ::testing::Values(
        AttackCase{"ForeignUserdataWithAnObjectsMetatable",
                   "debug.setmetatable(io.stdout, getmetatable(w))\nreturn io.stdout:Grow(1)",
                   "bad self for 'Engine.Widget.Grow' (Engine.Widget expected, got userdata)"},
        AttackCase{"ForeignUserdataAsAnArgument",
                   "debug.setmetatable(io.stderr, getmetatable(w))\nreturn Brem.Calls.Pick(io.stderr)",
                   "no overload"},
        AttackCase{"RegistryTablesReplaced", R"(
          local registry = debug.getregistry()
          for key, value in pairs(registry) do
            if value ~= _G and value ~= package.loaded and type(value) == "table" then registry[key] = io.stdout end
          end
          local again = Engine.Widget.Find("hero")
          assert(rawequal(again, w) and again:Grow(0) == 3)
          local hub = Brem.EventHub()
          local function handler() end
          hub:Subscribe(handler)
          hub:Unsubscribe(handler)
          assert(hub.Count == 0 and Brem.Counter(2).Value == 2)
        )",
                   nullptr},
        AttackCase{"ForgedClassTable",
                   "local mt = getmetatable(Engine.Widget)\nmt[2] = mt[1]\n"
                   "return Brem.Calls.TypeName(Engine.Widget)",
                   "bad argument #1 to 'Brem.Calls.TypeName'"}),
    [](const ::testing::TestParamInfo<AttackCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace scripting_test
