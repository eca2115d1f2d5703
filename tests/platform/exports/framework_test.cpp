// The event pool, the procedure machine, settings, localization and the
// framework's base from Lua.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/application.hpp"
#include "platform/engine/transform.hpp"
#include "platform/framework/base_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/language.hpp"
#include "platform/framework/localization_component.hpp"
#include "platform/framework/procedure_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/setting_store.hpp"
#include "platform/framework/text_format.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {


using testing::HasSubstr;
using exports_test::ExportsHost;
using exports_test::TestEvent;

// A Lua local ends with its chunk, so each script that needs the event component puts this line in
// front of its own code.
constexpr const char* kEvents = "local events = Framework.GameEntry.GetComponent(Framework.EventComponent)\n";

// Fire only queues the event. The first chunk checks that nothing has been delivered yet, and the
// second, after a step, checks what the handler got. The globals received and sender carry the
// state from one chunk to the other.
TEST(EventPoolTest, QueuedFireReachesTheLuaHandlerAtTheNextUpdate) {
  ExportsHost host;
  scripting::LuaResults queued = host.Run(std::string(kEvents) + R"(
    received = {}
    sender = { tag = "me" }
    function handler(s, e) received[#received + 1] = { s == sender, e.Value, e.Id } end
    events:Subscribe(Test.TestEvent.EventId, handler)
    events:Fire(sender, Test.TestEvent.Create(7))
    return #received, events:Check(Test.TestEvent.EventId, handler), events:Count(Test.TestEvent.EventId),
           events.EventCount
  )");
  // The handler has not run, although it is subscribed and one event is waiting in the queue.
  EXPECT_EQ(queued.As<int>(0), 0);
  EXPECT_TRUE(queued[1].ToBoolean());
  EXPECT_EQ(queued.As<int>(2), 1);
  EXPECT_EQ(queued.As<int>(3), 1);

  // The framework's update in this frame hands the queued event to the handler.
  host.World().Step(0.1f);
  scripting::LuaResults delivered =
      host.Run("return #received, received[1][1], received[1][2], received[1][3]");
  EXPECT_EQ(delivered.As<int>(0), 1);
  EXPECT_TRUE(delivered[1].ToBoolean());  // the same table comes back as the sender
  EXPECT_EQ(delivered.As<int>(2), 7);
  EXPECT_EQ(delivered.As<int>(3), TestEvent::EventId());
}

// FireNow calls the handler before it returns, so the first one brings calls to 1. After
// Unsubscribe, neither a direct nor a queued event may raise it further. The same Lua function
// value must be recognised as the same handler in Subscribe, Check and Unsubscribe.
TEST(EventPoolTest, UnsubscribingWithTheSameFunctionStopsDelivery) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(std::string(kEvents) + R"(
    calls = 0
    local function handler() calls = calls + 1 end
    local id = Test.TestEvent.EventId
    events:Subscribe(id, handler)
    events:FireNow(nil, Test.TestEvent.Create(1))
    local removed = events:Unsubscribe(id, handler)
    events:FireNow(nil, Test.TestEvent.Create(2))
    events:Fire(nil, Test.TestEvent.Create(3))
    return calls, removed, events:Check(id, handler), events:Count(id), events:Unsubscribe(id, handler)
  )");
  EXPECT_EQ(results.As<int>(0), 1);
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_FALSE(results[2].ToBoolean());
  EXPECT_EQ(results.As<int>(3), 0);
  // Unsubscribing a handler that is no longer there returns false and raises nothing.
  EXPECT_FALSE(results[4].ToBoolean());
  // The third event is still in the queue. Without this step the count would stay at 1 whether or
  // not a queued event can reach a removed handler.
  host.World().Step(0.1f);
  EXPECT_EQ(host.Run("return calls").As<int>(), 1);
}

TEST(EventPoolTest, RefusedCallsRaiseClearErrors) {
  ExportsHost host;
  // The handler is a global so that the next chunk can subscribe the very same function; a new
  // function with the same body would not be a duplicate.
  host.Run(std::string(kEvents) + "function handler() end events:Subscribe(Test.TestEvent.EventId, handler)");
  EXPECT_THAT(host.ErrorOf(std::string(kEvents) + "events:Subscribe(Test.TestEvent.EventId, handler)"),
              HasSubstr("already"));
  EXPECT_THAT(host.ErrorOf(std::string(kEvents) + "events:Subscribe(1, 5)"), HasSubstr("function expected"));
  EXPECT_THAT(host.ErrorOf(std::string(kEvents) + "events:Fire(nil, nil)"), HasSubstr("record"));
  // An exported object of the wrong class is refused by naming the class expected, apart from the
  // nil case above.
  EXPECT_THAT(host.ErrorOf(std::string(kEvents) + "events:Fire(nil, Engine.Vector3())"),
              HasSubstr("Framework.GameEventArgs expected"));
}

// Both locals are set up anew in each chunk. The fsm is the machine behind the procedure
// component, so changing its state also changes the current procedure.
constexpr const char* kProcedures =
    "local procedures = Framework.GameEntry.GetComponent(Framework.ProcedureComponent)\n"
    "local fsm = procedures.ProcedureFsm\n";

TEST(ProcedureTest, NamedValuesAndStateChangesFromLua) {
  ExportsHost host;
  host.World().Step(0.1f);  // the entrance is entered at the end of the first frame
  // ChangeState takes effect within the call, since CurrentState is read in the same chunk. The
  // data belongs to the machine and not to a state, so level and gold, set under the first
  // procedure, are still readable under the second.
  scripting::LuaResults results = host.Run(std::string(kProcedures) + R"(
    local first = procedures.CurrentProcedure
    fsm:SetInt32("level", 5)
    fsm:SetInt64("gold", 1 << 40)
    fsm:SetString("name", "Ann")
    fsm:ChangeState(Test.SecondProcedure)
    local removed = fsm:RemoveData("name")
    return first == procedures:GetProcedure(Test.FirstProcedure),
           fsm.CurrentState == procedures:GetProcedure(Test.SecondProcedure), tostring(fsm.CurrentState),
           fsm:GetInt32("level"), fsm:GetInt64("gold"), removed, fsm:HasData("name"),
           procedures:HasProcedure(Test.SecondProcedure), fsm:HasState(Test.FirstProcedure), fsm.IsRunning
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_THAT(results.As<std::string>(2), HasSubstr("Test.SecondProcedure"));
  EXPECT_EQ(results.As<int>(3), 5);
  // The value 1 << 40 does not fit in 32 bits; cut down to them it would read 0.
  EXPECT_EQ(results.As<std::int64_t>(4), std::int64_t{1} << 40);
  EXPECT_TRUE(results[5].ToBoolean());
  EXPECT_FALSE(results[6].ToBoolean());
  EXPECT_TRUE(results[7].ToBoolean());
  EXPECT_TRUE(results[8].ToBoolean());
  EXPECT_TRUE(results[9].ToBoolean());

  // The native side must see the same machine that the script changed, with the same state and
  // data.
  auto* procedures = framework::GameEntry::GetComponent<framework::ProcedureComponent>();
  EXPECT_EQ(procedures->CurrentProcedure(), procedures->GetProcedure<exports_test::SecondProcedure>());
  EXPECT_EQ(procedures->ProcedureFsm()->GetInt32("level"), 5);
}

TEST(ProcedureTest, RefusedCallsRaiseClearErrors) {
  ExportsHost host;
  host.World().Step(0.1f);
  // Stored as a 64-bit value, so GetInt32 on it below fails over its type and not because the name
  // is missing. The number 7 itself would fit in 32 bits.
  host.Run(std::string(kProcedures) + "fsm:SetInt64('gold', 7)");
  struct Case {
    const char* code;
    const char* message;
  };
  // The integer rows separate a value that is too large from one with a fraction. The ChangeState
  // rows pass a class that is no state of this machine, a type that is not a class, nil, and a
  // type's name as a string, and each gets its own message.
  for (const Case& c : {
           Case{"fsm:GetInt32('missing')", "missing"},
           Case{"fsm:GetInt32('gold')", "gold"},
           Case{"fsm:SetInt32('level', 1 << 40)", "out of range for a 32-bit integer"},
           Case{"fsm:SetInt32('level', 1.5)", "no integer representation"},
           Case{"fsm:ChangeState(Engine.Vector3)", "has no state of type"},
           Case{"fsm:ChangeState(Engine.Mathf)", "Fsm.ChangeState needs a class, got Engine.Mathf"},
           Case{"fsm:ChangeState(nil)", "Fsm.ChangeState needs a type, got nil"},
           Case{"fsm:ChangeState('Test.SecondProcedure')", "type expected, got string"},
       }) {
    EXPECT_THAT(host.ErrorOf(std::string(kProcedures) + c.code), HasSubstr(c.message)) << c.code;
  }
}

TEST(ProcedureTest, MachineReadsAsDestroyedAfterTheFrameworkShutsDown) {
  ExportsHost host;
  host.World().Step(0.1f);
  // These are two Lua statements: the assignment ends at fsm and the Shutdown call follows, as Lua
  // needs no separator between them. The global machine keeps the reference for the chunks that
  // run after the shutdown.
  host.Run(std::string(kProcedures) +
           "machine = fsm Framework.GameEntry.Shutdown(Framework.ShutdownType.None)");
  host.World().Step(0.1f);
  EXPECT_TRUE(host.Run("return Engine.IsNull(machine)")[0].ToBoolean());
  // The script's reference outlives the machine. It can still be tested for null, but a call
  // through it raises an error that names the destroyed type.
  EXPECT_THAT(host.ErrorOf("machine:GetInt32('level')"), HasSubstr("destroyed Framework.Fsm"));
}

// The expected number is cast from the native enum, so renumbering the enum needs no change here,
// while a Lua constant bound to the wrong member fails.
struct EnumCase {
  const char* expression;
  int expected;
};

class EnumTest : public testing::TestWithParam<EnumCase> {};

// The type is checked besides the value because Lua treats 1 and 1.0 as equal; math.type tells
// them apart and reports the second as float.
TEST_P(EnumTest, MembersAreTheNativeValues) {
  ExportsHost host;
  scripting::LuaResults results =
      host.Run(std::string("local v = ") + GetParam().expression + " return v, math.type(v)");
  EXPECT_EQ(results.As<int>(0), GetParam().expected) << GetParam().expression;
  EXPECT_EQ(results.As<std::string>(1), "integer");
}

// Each row becomes a test of its own with a fresh host. The values are samples from several enums,
// not a full list of their members.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumTest,
    testing::Values(
        EnumCase{"Framework.Language.Unspecified", static_cast<int>(framework::Language::Unspecified)},
        EnumCase{"Framework.Language.English", static_cast<int>(framework::Language::English)},
        EnumCase{"Framework.Language.ChineseSimplified",
                 static_cast<int>(framework::Language::ChineseSimplified)},
        EnumCase{"Framework.Language.Vietnamese", static_cast<int>(framework::Language::Vietnamese)},
        EnumCase{"Framework.ShutdownType.None", static_cast<int>(framework::ShutdownType::None)},
        EnumCase{"Framework.ShutdownType.Restart", static_cast<int>(framework::ShutdownType::Restart)},
        EnumCase{"Framework.ShutdownType.Quit", static_cast<int>(framework::ShutdownType::Quit)},
        EnumCase{"Framework.ResourceMode.UpdatableWhilePlaying",
                 static_cast<int>(framework::ResourceMode::UpdatableWhilePlaying)},
        EnumCase{"Engine.Space.World", static_cast<int>(engine::Space::World)},
        EnumCase{"Engine.Space.Self", static_cast<int>(engine::Space::Self)},
        EnumCase{"Engine.RuntimePlatform.Android", static_cast<int>(engine::RuntimePlatform::Android)},
        EnumCase{"Engine.NetworkReachability.ReachableViaCarrierDataNetwork",
                 static_cast<int>(engine::NetworkReachability::ReachableViaCarrierDataNetwork)}));

// Values are written and read through Lua first, and then read again from the saved file by a
// separate store.
TEST(SettingTest, TypedValuesAreStoredAndSaved) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local settings = Framework.GameEntry.GetComponent(Framework.SettingComponent)
    settings:SetBool("Brem.Setting.MusicMuted", true)
    settings:SetFloat("Brem.Setting.MusicVolume", 0.25)
    settings:SetInt("count", 3)
    settings:SetString("Brem.Setting.Language", "English")
    settings:SetString("gone", "x")
    local removed = settings:RemoveSetting("gone")
    settings:Save()
    return settings:GetBool("Brem.Setting.MusicMuted"), settings:GetFloat("Brem.Setting.MusicVolume"),
           settings:GetInt("count"), settings:GetString("Brem.Setting.Language"), removed, settings:HasSetting("gone"),
           settings:GetInt("missing", 9), settings.Count, settings:GetAllSettingNames().Count
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  // 0.25 has an exact binary form, so it passes through a float unchanged and can be compared for
  // equality.
  EXPECT_EQ(results.As<double>(1), 0.25);
  EXPECT_EQ(results.As<int>(2), 3);
  EXPECT_EQ(results.As<std::string>(3), "English");
  EXPECT_TRUE(results[4].ToBoolean());
  EXPECT_FALSE(results[5].ToBoolean());
  // A missing name gives the default passed by the script.
  EXPECT_EQ(results.As<int>(6), 9);
  // Five settings were written and one was removed, which leaves four. The read of the missing
  // name comes earlier in the same list, so this also shows that a default is not stored.
  EXPECT_EQ(results.As<int>(7), 4);
  EXPECT_EQ(results.As<int>(8), 4);

  // A second store that loads the file proves that Save wrote the values to disk and that they are
  // not just held by the component.
  framework::SettingStore saved(host.PersistentFolder() / "settings.json");
  saved.Load();
  EXPECT_EQ(saved.GetInt("count"), 3);
  EXPECT_EQ(saved.GetString("Brem.Setting.Language"), "English");
  // A stored string that is no number raises when read as an integer, and the message names the
  // setting. Only an absent setting falls back to a default.
  EXPECT_THAT(
      host.ErrorOf(
          "Framework.GameEntry.GetComponent(Framework.SettingComponent):GetInt('Brem.Setting.Language')"),
      HasSubstr("Brem.Setting.Language"));
}

// Adds the format string before the code that follows it. The bad input test runs this several
// times on one host, so adding a key that exists must not raise, or its checks would see the wrong
// message.
constexpr const char* kLocalization =
    "local loc = Framework.GameEntry.GetComponent(Framework.LocalizationComponent)\n"
    "loc:AddRawString('greet', 'Hello {0}, you have {1:D3} points ({2:F2}, {3})')\n";

TEST(LocalizationTest, GetStringFormatsTheScriptArguments) {
  ExportsHost host;
  // In a C++ raw literal the backslash escapes reach Lua unchanged, and Lua turns them into the
  // tab between key and value and the newline that ends the entry.
  scripting::LuaResults results = host.Run(std::string(kLocalization) + R"(
    return loc:GetString("greet", "Ann", 7, 3.14159, true), loc:GetString("greet"), loc:GetString("missing"),
           loc:HasRawString("greet"), loc:GetRawString("greet"), loc:ParseData("key\tvalue\n"), loc:GetString("key")
  )");
  // The expected text comes from the native formatter, so what is tested is how the arguments
  // cross over: the Lua integer 7 must behave as a 64-bit integer, 3.14159 as a double and true as
  // a boolean.
  EXPECT_EQ(results.As<std::string>(0), framework::Format("Hello {0}, you have {1:D3} points ({2:F2}, {3})",
                                                          "Ann", std::int64_t{7}, 3.14159, true));
  // Without arguments no formatting takes place and the placeholders stay in the text, just as
  // GetRawString returns it.
  EXPECT_EQ(results.As<std::string>(1), "Hello {0}, you have {1:D3} points ({2:F2}, {3})");
  // A missing key gives a visible marker with the key in it and does not raise.
  EXPECT_EQ(results.As<std::string>(2), "<NoKey>missing");
  EXPECT_TRUE(results[3].ToBoolean());
  EXPECT_EQ(results.As<std::string>(4), results.As<std::string>(1));
  EXPECT_TRUE(results[5].ToBoolean());
  EXPECT_EQ(results.As<std::string>(6), "value");
}

TEST(LocalizationTest, LanguageIsWrittenThroughTheComponent) {
  ExportsHost host;
  host.Run(
      "Framework.GameEntry.GetComponent(Framework.LocalizationComponent).Language = "
      "Framework.Language.French");
  // The script sets the language and the native component reads it back, so the property must
  // write through and not to a copy in Lua.
  auto* localization = framework::GameEntry::GetComponent<framework::LocalizationComponent>();
  EXPECT_EQ(localization->GetLanguage(), framework::Language::French);
  EXPECT_EQ(
      host.Run("return Framework.GameEntry.GetComponent(Framework.LocalizationComponent).SystemLanguage")
          .As<int>(),
      static_cast<int>(localization->GetSystemLanguage()));
}

TEST(LocalizationTest, BadInputRaisesClearErrors) {
  ExportsHost host;
  std::string prefix = kLocalization;
  EXPECT_THAT(host.ErrorOf(prefix + "loc:GetString('greet', {})"),
              HasSubstr("format argument 1 of GetString is not a boolean, number or string"));
  // Nine format arguments are more than any exported form of GetString takes, so the call is
  // refused before formatting begins.
  EXPECT_THAT(host.ErrorOf(prefix + "loc:GetString('greet', 1, 2, 3, 4, 5, 6, 7, 8, 9)"),
              HasSubstr("no overload"));
  // Unspecified is a member of the enum, yet it cannot be chosen as the current language.
  EXPECT_THAT(host.ErrorOf(prefix + "loc.Language = Framework.Language.Unspecified"),
              HasSubstr("Unspecified"));
  EXPECT_THAT(host.ErrorOf(prefix + "loc.SystemLanguage = Framework.Language.French"),
              HasSubstr("read-only"));
}

// Values are written under a path with dots and read under one with slashes, so both separators
// must lead to the same node.
TEST(DataNodeTest, ValuesRoundTripByPath) {
  ExportsHost host;
  // For a boolean or a string math.type gives nil on both sides, so that comparison matters for 42
  // and 2.5: the integer must come back as an integer and the float as a float. The last results
  // rely on evaluation from left to right, with RemoveNode between the two HasNode calls.
  scripting::LuaResults results = host.Run(R"(
    local nodes = Framework.GameEntry.GetComponent(Framework.DataNodeComponent)
    local out = {}
    for i, value in ipairs({ true, 42, 2.5, "text" }) do
      nodes:SetData("Player.Stats.V" .. i, value)
      local back = nodes:GetData("Player/Stats/V" .. i)
      out[i] = back == value and math.type(back) == math.type(value)
    end
    nodes:SetData("Player.Stats.V1", nil)
    return out[1], out[2], out[3], out[4], nodes:GetData("Player.Stats.V1"), nodes:HasNode("Player.Stats"),
           nodes:RemoveNode("Player"), nodes:HasNode("Player.Stats")
  )");
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(results[i].ToBoolean()) << "value " << i + 1;
  }
  // Setting nil clears the value but leaves the parent node in place; it goes only when Player is
  // removed, which takes its children along.
  EXPECT_TRUE(results[4].IsNil());
  EXPECT_TRUE(results[5].ToBoolean());
  EXPECT_TRUE(results[6].ToBoolean());
  EXPECT_FALSE(results[7].ToBoolean());
  EXPECT_THAT(host.ErrorOf("Framework.GameEntry.GetComponent(Framework.DataNodeComponent):SetData('a', {})"),
              HasSubstr("data nodes hold nil, booleans, numbers and strings, not a table"));
  // Two separators in a row leave an empty name in the path, which raises instead of being
  // skipped.
  EXPECT_THAT(host.ErrorOf("Framework.GameEntry.GetComponent(Framework.DataNodeComponent):GetData('a..b')"),
              HasSubstr("a..b"));
}

// The time scale goes from 0.5 to 0 and back to 0.5: resuming restores the speed from before the
// pause, not the normal speed of 1.
TEST(BaseComponentTest, GameSpeedAndPauseDriveTheTimeScale) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local base = Framework.GameEntry.GetComponent(Framework.BaseComponent)
    base.GameSpeed = 0.5
    local speed = Engine.Time.timeScale
    base:PauseGame()
    local paused, stopped = base.IsGamePaused, Engine.Time.timeScale
    base:ResumeGame()
    return speed, paused, stopped, Engine.Time.timeScale, base.IsGamePaused
  )");
  EXPECT_EQ(results.As<double>(0), 0.5);
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_EQ(results.As<double>(2), 0.0);
  EXPECT_EQ(results.As<double>(3), 0.5);
  EXPECT_FALSE(results[4].ToBoolean());
  // Zero is within the accepted range, so the negative value is what is refused.
  EXPECT_THAT(host.ErrorOf("Framework.GameEntry.GetComponent(Framework.BaseComponent).GameSpeed = -1"),
              HasSubstr("finite value of 0 or more"));
}

TEST(GameEntryTest, ShutdownWithQuitEndsTheFrameLoop) {
  ExportsHost host;
  host.Run("Framework.GameEntry.Shutdown(Framework.ShutdownType.Quit)");
  // Step returns false to tell the loop that drives the world to stop.
  EXPECT_FALSE(host.World().Step(0.1f));
  EXPECT_TRUE(host.World().HasQuit());
}

// A class that is no registered manager gives nil, while an argument that is no class at all, such
// as Engine.Time, raises.
TEST(GameEntryTest, GetComponentFindsRegisteredManagersOnly) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local entry = Framework.GameEntry
    return entry.GetComponent(Framework.ResourceComponent).ResourceMode, entry.GetComponent(Engine.Transform)
  )");
  // Compared with the native component's own mode, so the test does not depend on which mode is
  // the default.
  EXPECT_EQ(results.As<int>(0),
            static_cast<int>(
                framework::GameEntry::GetComponent<framework::ResourceComponent>()->GetResourceMode()));
  EXPECT_TRUE(results[1].IsNil());
  EXPECT_THAT(host.ErrorOf("Framework.GameEntry.GetComponent(Engine.Time)"), HasSubstr("needs a class"));
}

}  // namespace
}  // namespace exports_test
