#include <gtest/gtest.h>

#include <string>

#include "platform/framework/game_entry.hpp"
#include "shell/game.hpp"
#include "shell/procedure_lua.hpp"
#include "tools/lit_json_helper.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

// Frames count from the main script's, which is frame 1.
constexpr const char* kTracingMain = R"(
local first = Engine.Time.frameCount - 1
local function say(text) print("say " .. text .. "@" .. (Engine.Time.frameCount - first)) end
local loads = 0
function ClientLoad(component) loads = loads + 1; say("load" .. loads); return loads >= 3 end
function ClientInit() say("init") end
function ClientEnter(procedure, owner) say("enter") end
function ClientUpdate(owner, elapsed, realElapsed) say("update") end
function ClientLeave(owner, isShutdown) say("leave:" .. tostring(isShutdown)) end
function ClientDestroy() say("destroy") end
function OnApplicationQuit() say("quit") end
)";

TEST(BootSequenceTest, FramesFromTheMainScriptToTheMainLoop) {
  BootFixture boot(kTracingMain);
  ASSERT_TRUE(boot.StepToMainScript());
  boot.Step(4);
  // The start-up routine resumes after the updates, so the procedure that
  // polls it moves on one frame after ClientInit.
  EXPECT_EQ(boot.Printed(), "load1@1 load2@2 load3@3 init@3 enter@4 update@5");
}

TEST(BootSequenceTest, QuitRunsLeaveDestroyAndQuitInOrderAtTheFrameEnd) {
  BootFixture boot(kTracingMain);
  ASSERT_TRUE(boot.StepToMainScript());
  boot.Step(4);
  boot.Eval<bool>("Brem.Game.Quit() return true");
  // The request is carried out at the end of the next frame, which still runs
  // its update.
  EXPECT_FALSE(boot.Step());
  EXPECT_EQ(boot.Printed(),
            "load1@1 load2@2 load3@3 init@3 enter@4 update@5 update@6 leave:true@6 destroy@6 quit@6");
}

TEST(BootSequenceTest, GameRegistryIsFilledBeforeTheEntranceAndReadOnlyForScripts) {
  EXPECT_EQ(Brem::Game::Lua.Get(), nullptr);
  BootFixture boot("");
  boot.Step();
  EXPECT_EQ(Brem::Game::Lua.Get(), &boot.Lua());
  ASSERT_TRUE(boot.StepToMainScript());
  EXPECT_NE(Brem::Game::Procedure.Get(), nullptr);
  EXPECT_TRUE(
      boot.Eval<bool>("return Brem.Game.Lua == Brem.Game.Lua and Brem.Game.Lua.IsInitialize == false"));
  EXPECT_THROW(boot.Eval<bool>("Brem.Game.Lua = nil return true"), std::exception);
  EXPECT_EQ(boot.Eval<std::string>("return Brem.Game.LuaPath .. Brem.Game.ABExt"), "Lua.dat");
  EXPECT_EQ(boot.Eval<std::string>(R"lua(
    local missing = {}
    for _, name in ipairs({"Base", "Config", "DataNode", "DataTable", "Debugger", "Download", "Entity", "Event",
        "FileSystem", "Fsm", "Localization", "Network", "ObjectPool", "Procedure", "Resource", "Scene",
        "Setting", "Sound", "UI", "WebRequest", "Lua", "Timer"}) do
      if Engine.IsNull(Brem.Game[name]) then missing[#missing + 1] = name end
    end
    return table.concat(missing, " "))lua"),
            "");
  // The framework's JSON slot is filled as the root is built.
  ASSERT_NE(Brem::Game::Base.Get(), nullptr);
  EXPECT_NE(dynamic_cast<const Brem::LitJsonHelper::FrameworkSlot*>(Brem::Game::Base->GetJsonHelper().get()),
            nullptr);
}

TEST(ProcedureLuaTest, WithoutClientEnterUpdatesAreForwardedAndLookupsRepeat) {
  BootFixture boot(R"(
    updates = 0
    function ClientUpdate() updates = updates + 1 end
  )");
  ASSERT_TRUE(boot.StepToMainScript());
  boot.Step(3);  // ProcedureLua entered in the next frame (no ClientLoad), updated in the two after
  EXPECT_EQ(boot.Eval<int>("return updates"), 2);
  boot.Eval<bool>(R"(
    entered = 0
    function ClientEnter() entered = entered + 1 end
    return true)");
  auto* procedure = Brem::Game::Procedure->GetProcedure<Brem::ProcedureLua>();
  procedure->ChangeLuaState(*Brem::Game::Procedure->ProcedureFsm());
  EXPECT_EQ(boot.Eval<int>("return entered"), 1);
}

TEST(ProcedureLuaTest, WithClientEnterTheFirstLookupServesLaterEntries) {
  BootFixture boot(R"(
    log = {}
    function ClientEnter() log[#log + 1] = "enter1" end
    function ClientLeave(owner, shutdown) log[#log + 1] = "leave1:" .. tostring(shutdown) end
  )");
  ASSERT_TRUE(boot.StepToMainScript());
  boot.Step(2);
  boot.Eval<bool>(R"(
    function ClientEnter() log[#log + 1] = "enter2" end
    function ClientLeave() log[#log + 1] = "leave2" end
    return true)");
  boot.Eval<bool>(
      "Brem.Game.Procedure.CurrentProcedure:ChangeLuaState(Brem.Game.Procedure.ProcedureFsm) return true");
  EXPECT_EQ(boot.Eval<std::string>("return table.concat(log, ' ')"), "enter1 leave1:false enter1");
}

TEST(ProcedureLuaTest, ReferencesAreDroppedEvenWhenClientDestroyRaises) {
  BootFixture boot("function ClientEnter() end\nfunction ClientDestroy() error('destroy broke') end");
  boot.Step(3);
  std::shared_ptr<Brem::ProcedureLua> procedure;
  {
    const auto procedures = Brem::Game::Procedure.Lock();
    ASSERT_NE(procedures, nullptr);
    ASSERT_NE(procedures->ProcedureFsm(), nullptr);
    for (const auto& state : procedures->ProcedureFsm()->GetAllStates()) {
      if (auto lua = std::dynamic_pointer_cast<Brem::ProcedureLua>(state)) {
        procedure = lua;
      }
    }
  }
  ASSERT_NE(procedure, nullptr);
  Brem::Game::Quit();
  boot.Step(2);
  EXPECT_TRUE(procedure->luaOnEnter.IsNil());
  EXPECT_TRUE(procedure->luaonDestroy.IsNil());
}

TEST(ProcedureLuaTest, AClientUpdateThatFailsEveryFrameIsLoggedOnceThenCounted) {
  BootFixture boot("function ClientUpdate() error('broken update') end");
  boot.Step(300);  // 4.8 s of frames
  std::size_t full = 0;
  std::size_t counts = 0;
  for (const auto& record : boot.Log().Records()) {
    if (record.level != framework::LogLevel::Error || record.message.find("broken update") == std::string::npos) {
      continue;
    }
    if (record.message.find("stack traceback") != std::string::npos) {
      ++full;
    } else if (record.message.find("repeated") != std::string::npos) {
      ++counts;
    }
  }
  EXPECT_EQ(full, 1u);
  EXPECT_GE(counts, 3u);
  EXPECT_LE(counts, 5u);
}

}  // namespace
}  // namespace brem_test
