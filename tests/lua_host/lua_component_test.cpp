#include "lua_host/lua_component.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripting/class_builder.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

// The script name start-up asks for, without root folder or extension. WriteScript puts it at
// Product/Lua/game_lua/brem_lua/main.lua.
constexpr const char* kMain = "game_lua/brem_lua/main";

// Records every call of the start-up globals with the frame it came in.
constexpr const char* kCountingMain = R"(
calls = {}
loads = 0
local function frame() return Engine.Time.frameCount end
function ClientLoad(component)
  loads = loads + 1
  calls[#calls + 1] = "load" .. loads .. "@" .. frame()
  return loads >= 3
end
function ClientInit()
  calls[#calls + 1] = "init@" .. frame()
end
function Calls() return table.concat(calls, " ") end
)";

TEST(LuaComponentTest, StartUpCallsClientLoadOnceAFrameUntilTrueThenClientInit) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.WriteScript(kMain, kCountingMain);
  host.Step();  // frame 1
  host.Lua().StartRoutine(host.Lua().Initialize());
  // The first step ran inside the start call: main script and first ClientLoad.
  EXPECT_EQ(host.Eval<std::string>("return Calls()"), "load1@1");
  EXPECT_TRUE(host.Lua().IsInitialize());
  host.Step();
  EXPECT_EQ(host.Eval<std::string>("return Calls()"), "load1@1 load2@2");
  EXPECT_TRUE(host.Lua().IsInitialize());
  host.Step();
  EXPECT_EQ(host.Eval<std::string>("return Calls()"), "load1@1 load2@2 load3@3 init@3");
  EXPECT_FALSE(host.Lua().IsInitialize());
  EXPECT_FALSE(host.Lua().StartupError().has_value());
}

TEST(LuaComponentTest, WithoutClientLoadClientInitRunsAtOnce) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.WriteScript(kMain, "inited = false\nfunction ClientInit() inited = true end");
  host.Lua().StartRoutine(host.Lua().Initialize());
  EXPECT_TRUE(host.Eval<bool>("return inited"));
  EXPECT_FALSE(host.Lua().IsInitialize());
}

TEST(LuaComponentTest, StartUpFailuresAreReported) {
  struct Case {
    const char* main;
    bool initialize_after;
    const char* error;
  };
  const Case cases[] = {
      {nullptr, false, "was not found"},
      {"this is not lua", false, "failed: "},
      {"function ClientLoad() error('no assets') end", true, "ClientLoad failed: "},
  };
  for (const auto& c : cases) {
    BootFixture host(BootFixture::ScriptsOnly());
    if (c.main != nullptr) {
      host.WriteScript(kMain, c.main);
    }
    host.Lua().StartRoutine(host.Lua().Initialize());
    host.Step(2);
    EXPECT_EQ(host.Lua().IsInitialize(), c.initialize_after) << c.error;
    ASSERT_TRUE(host.Lua().StartupError().has_value()) << c.error;
    EXPECT_NE(host.Lua().StartupError()->find(c.error), std::string::npos) << *host.Lua().StartupError();
  }
}

TEST(LuaComponentTest, ClientLoadErrorCarriesChunkLineAndTraceback) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.WriteScript(kMain, "function ClientLoad()\n  error('no assets')\nend");
  host.Lua().StartRoutine(host.Lua().Initialize());
  const std::string& error = *host.Lua().StartupError();
  EXPECT_NE(error.find("game_lua/brem_lua/main:2: no assets"), std::string::npos) << error;
  EXPECT_NE(error.find("stack traceback"), std::string::npos) << error;
}

TEST(LuaComponentTest, DoStringGivesNoneOneOrAListAndErrorText) {
  BootFixture host(BootFixture::ScriptsOnly());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(host.Lua().DoString("local x = 1", "chunk")));
  const auto seven = host.Lua().DoString("return 7", "chunk");
  ASSERT_TRUE(std::holds_alternative<scripting::LuaValue>(seven));
  EXPECT_EQ(std::get<scripting::LuaValue>(seven).As<int>(), 7);
  const auto pair = host.Lua().DoString("return 1, 2", "chunk");
  ASSERT_TRUE(std::holds_alternative<std::vector<scripting::LuaValue>>(pair));
  EXPECT_EQ(std::get<std::vector<scripting::LuaValue>>(pair).size(), 2u);
  const auto broken = host.Lua().DoString("return +", "chunk");
  ASSERT_TRUE(std::holds_alternative<scripting::LuaValue>(broken));
  EXPECT_NE(std::get<scripting::LuaValue>(broken).As<std::string>().find("chunk"), std::string::npos);
  EXPECT_EQ(host.Log().Count(framework::LogLevel::Error), 0u);
}

// Every way scripts run a chunk gives none, the value, or a list of the values.
TEST(LuaComponentTest, ScriptsRunningChunksGetNoneOneOrAList) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.WriteScript("forms/none", "local x = 1");
  host.WriteScript("forms/one", "return 7");
  host.WriteScript("forms/many", "return 1, 'two'");
  host.Step();
  EXPECT_EQ(host.Eval<std::string>(R"lua(
    local lua = Brem.Game.Lua
    local runs = {
      component_do = function(code, path) return lua:DoString(code, path) end,
      component_call = function(code, path) return lua:CallScript(path) end,
      loader_call = function(code, path) return Brem.LuaLoader.CallScript(path) end,
      loader_do = function(code, path) return Brem.LuaLoader.DoString(code, path, false) end,
      environment_do = function(code, path) return lua.Env:DoString(code, path) end,
    }
    local forms = { {"local x = 1", "forms/none"}, {"return 7", "forms/one"}, {"return 1, 'two'", "forms/many"} }
    local seen = {}
    for _, name in ipairs({"component_do", "component_call", "loader_call", "loader_do", "environment_do"}) do
      local none = runs[name](forms[1][1], forms[1][2])
      local one = runs[name](forms[2][1], forms[2][2])
      local many = runs[name](forms[3][1], forms[3][2])
      local ok = none == nil and one == 7 and many.Count == 2 and many[0] == 1 and many[1] == "two" and
                 not tostring(many):find("N9scripting")
      seen[#seen + 1] = name .. (ok and "" or " wrong")
    end
    return table.concat(seen, " "))lua"),
            "component_do component_call loader_call loader_do environment_do");
  EXPECT_EQ(host.Log().Count(framework::LogLevel::Error), 0u);
}

TEST(LuaComponentTest, SubscribeStoresAHandlerOnceAndUnsubscribeDropsTheId) {
  BootFixture host(BootFixture::ScriptsOnly());
  const auto handler = Brem::LuaComponent::Handler::Make([](const scripting::LuaValue&) {});
  host.Lua().Subscribe(5, handler);
  host.Lua().Subscribe(5, handler);
  EXPECT_EQ(host.Lua().SubscriptionCount(5), 1u);
  host.Lua().UnSubscribe(5, handler);
  host.Lua().UnSubscribe(6, handler);
  EXPECT_EQ(host.Lua().SubscriptionCount(5), 0u);
}

TEST(LuaComponentTest, CleanupRunsByTheUnscaledInterval) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.World().SetTimeScale(0.0f);
  host.Lua().m_UnloadUnusedAssetsInterval = 0.0f;
  host.Step(3, 0.5f);
  EXPECT_EQ(host.Lua().m_LastOperationElapse, 0.0f);
  host.Lua().m_UnloadUnusedAssetsInterval = -1.0f;
  host.Step(3, 0.5f);
  EXPECT_EQ(host.Lua().m_LastOperationElapse, 1.5f);
  host.Lua().m_UnloadUnusedAssetsInterval = 2.0f;
  host.Step(1, 0.5f);
  EXPECT_EQ(host.Lua().m_LastOperationElapse, 0.0f);
}

TEST(LuaComponentTest, TheEnvironmentAllowsWhatTheProjectFileSays) {
  {
    BootFixture closed(BootFixture::ScriptsOnly());
    EXPECT_EQ(
        closed.Eval<std::string>("return tostring(os.execute) .. ' ' .. tostring(debug.sethook) .. ' ' .. "
                                 "type(load(string.dump(function() end)))"),
        "nil nil nil");
  }
  BootFixture open(BootFixture::ScriptsOnly(
      true,
      R"({"scripts": {"allowBinaryChunks": true, "allowCommands": true, "allowDebug": true, "memoryLimitMB": 8}})"));
  EXPECT_TRUE(
      open.Eval<bool>("return os.execute ~= nil and debug.sethook ~= nil and "
                      "type(load(string.dump(function() end))) == 'function'"));
  EXPECT_NE(open.Env()
                .DoString("local ok, e = pcall(string.rep, 'x', 16 * 1024 * 1024) return e", "=limit")
                .As<std::string>()
                .find("not enough memory"),
            std::string::npos);
}

// A native element counting its live copies, in lists scripts make.
struct Tracked {
  static inline int live = 0;
  Tracked() { ++live; }
  Tracked(const Tracked&) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
};

void RegisterTracked() {
  [[maybe_unused]] static const bool registered = [] {
    scripting::Class<Tracked>("BremTest.Tracked")
        .Static("Many", [](const std::vector<int>& ids) { return std::vector<Tracked>(ids.size()); })
        .Static("Make", [](int count) { return std::vector<Tracked>(static_cast<std::size_t>(count)); });
    return true;
  }();
}

TEST(LuaComponentTest, NativeObjectsScriptsDropAreReleasedAtTheEndOfEveryFrame) {
  RegisterTracked();
  // With a Lua table per frame the script makes Lua garbage of its own; the
  // list made natively makes almost none, so Lua's collector would never run
  // for it unless the frame's end moves it on.
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"from a Lua table", R"(
        function MakeAndDrop()
          local ids = {}
          for i = 1, 10000 do ids[i] = i end
          return BremTest.Tracked.Many(ids).Count
        end)"},
      {"made natively", "function MakeAndDrop() return BremTest.Tracked.Make(10000).Count end"},
  };
  for (const auto& [name, script] : cases) {
    BootFixture host(BootFixture::ScriptsOnly());
    host.Lua().m_UnloadUnusedAssetsInterval = -1.0f;  // the drain does not wait for the periodic clean-up
    host.Env().DoString(script, "=lists");
    constexpr int kFrames = 300;
    constexpr int kPerList = 10000;
    for (int frame = 0; frame < kFrames; ++frame) {
      ASSERT_EQ(host.Env().Call("MakeAndDrop").As<int>(), kPerList) << name;
      host.Step();
    }
    // Lists wait only for Lua's collector to find them dropped: a few cycles'
    // worth at most, never the frames' worth.
    EXPECT_LT(Tracked::live, kFrames / 10 * kPerList) << name;
  }
}

TEST(LuaComponentTest, ApplicationNotificationsAndHotReloadReachTheGlobals) {
  BootFixture host(BootFixture::ScriptsOnly());
  host.Eval<bool>(R"(
    seen = {}
    function OnApplicationFocus(f) seen[#seen + 1] = "focus:" .. tostring(f) end
    function OnApplicationPause(p) seen[#seen + 1] = "pause:" .. tostring(p) end
    function luahotload(path) seen[#seen + 1] = "reload:" .. path end
    return true)");
  host.World().SetApplicationFocus(false);
  host.World().SetApplicationPause(true);
  host.Lua().HotReLoad("game/x");
  EXPECT_EQ(host.Eval<std::string>("return table.concat(seen, ' ')"), "focus:false pause:true reload:game/x");
}

TEST(LuaComponentTest, MissingBundleRaisesAndEmptiesTheTable) {
  BootFixture host(BootFixture::ScriptsOnly(false));
  host.Lua().DecodeLuaBytes(Brem::ScriptBundle::Write({{"Lua/a.lua", {'1'}}}));
  EXPECT_THROW(host.Lua().DecodeLuaBytes(std::nullopt), std::invalid_argument);
  EXPECT_TRUE(host.Lua().LuaBytesTable().empty());
  host.Lua().DecodeLuaBytes(std::vector<std::uint8_t>{});
  EXPECT_TRUE(host.Lua().LuaBytesTable().empty());
}

}  // namespace
}  // namespace brem_test
