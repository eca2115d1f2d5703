/*
 * Checks native exports from the script side: the arrays that scripts create, and what becomes of
 * timers, events and functions once the script environment has ended. The second test lets a
 * script leave things registered, quits, and then uses references that native code still holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/callback.hpp"
#include "platform/scripting/lua_error.hpp"
#include "tests/support/boot_fixture.hpp"
#include "tests/support/error_message.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

TEST(ProgramExportsTest, ArraysOfValueTypesAndEnumerationsStartAtTheirDefaults) {
  BootFixture boot("");
  boot.Step();
  // Arrays made this way are indexed from 0 and expose Count, unlike Lua tables. An element of an
  // enumeration compares equal to its number.
  EXPECT_TRUE(boot.Eval<bool>(R"lua(
    local vectors = Brem.Tools.CreateArrayInstance(Engine.Vector3, 2)
    local languages = Brem.Tools.CreateArrayInstance(Framework.Language, 1)
    return vectors.Count == 2 and vectors[1] == Engine.Vector3.zero and languages[0] == 0)lua"));
}

TEST(ProgramExportsTest, TimersAndEventsFromScriptsEndWithTheEnvironment) {
  // ClientInit registers two timers and an event handler that the script does not remove, so they
  // are still there when ClientUpdate asks to quit.
  BootFixture boot(R"lua(
    function ClientInit()
      Brem.Game.Timer:Add(10000, 0, function() return 10 end)
      Brem.Game.Timer:AddUnscaled(10000, 0, function() return 10 end)
      Brem.LuaCallStatic.AddEvent(Brem.LuaSendEventArgs.EventId, function() end)
    end
    function ClientUpdate() Brem.LuaCallStatic.FireEvent(1, nil, {}) Brem.Game.Quit() end
    function Later() return 1 end
  )lua");
  // The script's functions have to be defined before the global Later can be fetched.
  ASSERT_TRUE(boot.StepToMainScript());
  // References native code keeps past the environment's end.
  const scripting::LuaValue later = boot.Env().GetGlobal("Later");
  const auto callback = later.As<engine::Callback<int()>>();
  const scripting::LuaValue table = boot.Env().DoString("return {x = 1}", "=test")[0];
  int frames = 0;
  // The limit of 10 ends the loop even if quitting had no effect; HasQuit then reports the
  // failure.
  while (boot.Step() && frames < 10) {
    ++frames;
  }
  EXPECT_TRUE(boot.World().HasQuit());
  // A kept reference outlives the environment, but using it raises a LuaError. That holds for a
  // direct call, for a converted callback and for turning the value into a table.
  EXPECT_THAT(test_support::MessageOf<scripting::LuaError>([&] { later.Call(); }), testing::HasSubstr("disposed"));
  EXPECT_THAT(test_support::MessageOf<scripting::LuaError>([&] { (void)callback(); }),
              testing::HasSubstr("disposed"));
  EXPECT_THROW((void)table.As<scripting::LuaTable>(), scripting::LuaError);
}

}  // namespace
}  // namespace brem_test
