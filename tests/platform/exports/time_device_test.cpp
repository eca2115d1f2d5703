// Time over a stepped fed-clock world, application and device facts, player
// preferences.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/application.hpp"
#include "platform/engine/player_prefs.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using exports_test::ExportsHost;
using testing::HasSubstr;

// Time, application facts, quitting and player preferences are read and written from Lua and
// compared with the engine's own state. The time tests share one script, whose seven return values
// are checked by position, so its order must stay as it is. Time moves only by the amounts passed
// to Step, which makes the expected sums exact.
constexpr const char* kReadTime = R"(
  local T = Engine.Time
  return T.deltaTime, T.unscaledDeltaTime, T.time, T.unscaledTime, T.frameCount, T.realtimeSinceStartup, T.timeScale
)";

TEST(TimeTest, ReadsTheFedClockOfTheSteppedWorld) {
  ExportsHost host;
  host.World().Step(0.5f);
  host.World().Step(0.25f);
  scripting::LuaResults results = host.Run(kReadTime);
  // Steps of 0.5 and 0.25 have exact binary values, so plain equality works here. The delta is
  // that of the last step alone, while the totals come to 0.75.
  EXPECT_EQ(results.As<double>(0), 0.25);
  EXPECT_EQ(results.As<double>(1), 0.25);
  EXPECT_EQ(results.As<double>(2), 0.75);
  EXPECT_EQ(results.As<double>(3), 0.75);
  // The frame count is the number of steps taken.
  EXPECT_EQ(results.As<int>(4), 2);
  EXPECT_EQ(results.As<double>(5), 0.75);
  EXPECT_EQ(results.As<double>(6), 1.0);
}

TEST(TimeTest, TimeScaleWrittenFromLuaScalesTheNextFrame) {
  ExportsHost host;
  host.World().Step(0.5f);
  host.Run("Engine.Time.timeScale = 2");
  host.World().Step(0.5f);
  scripting::LuaResults results = host.Run(kReadTime);
  // The scale of 2 applies to the second step only: its scaled delta is 0.5 * 2 = 1.0, and the
  // total is 0.5 + 1.0 = 1.5. The unscaled values stay at 0.5 and 1.0.
  EXPECT_EQ(results.As<double>(0), 1.0);
  EXPECT_EQ(results.As<double>(1), 0.5);
  EXPECT_EQ(results.As<double>(2), 1.5);
  EXPECT_EQ(results.As<double>(3), 1.0);
  EXPECT_EQ(results.As<double>(6), 2.0);
  // The write from Lua has to show in the world's own time object too.
  EXPECT_EQ(host.World().GetTime().time_scale, 2.0f);
  EXPECT_THAT(host.ErrorOf("Engine.Time.timeScale = -1"), HasSubstr("scale"));
  EXPECT_THAT(host.ErrorOf("Engine.Time.frameCount = 3"), HasSubstr("'Engine.Time.frameCount' is read-only"));
}

TEST(ApplicationTest, FactsComeFromTheConfiguredApplication) {
  ExportsHost host;
  // Expected values come from the configured facts and not from literals, so the test holds on
  // machines with another platform, screen or processor count.
  auto facts = engine::Application::Facts();
  scripting::LuaResults results = host.Run(R"(
    local A, S, D = Engine.Application, Engine.SystemInfo, Engine.Screen
    return A.persistentDataPath, A.streamingAssetsPath, S.deviceUniqueIdentifier, A.platform,
           A.platform == Engine.RuntimePlatform.LinuxPlayer, A.internetReachability, D.width, D.height,
           S.processorCount, A.isEditor, A.version, A.isBatchMode
  )");
  EXPECT_EQ(results.As<std::string>(0), host.PersistentFolder().string());
  EXPECT_EQ(results.As<std::string>(1), (host.PersistentFolder() / "streaming").string());
  EXPECT_EQ(results.As<std::string>(2), ExportsHost::kDeviceId);
  EXPECT_EQ(results.As<int>(3), static_cast<int>(facts->platform));
  EXPECT_EQ(results[4].ToBoolean(), facts->platform == engine::RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(results.As<int>(5), facts->Reachability());
  EXPECT_EQ(results.As<int>(6), facts->screen_width);
  EXPECT_EQ(results.As<int>(7), facts->screen_height);
  EXPECT_EQ(results.As<int>(8), facts->processor_count);
  EXPECT_FALSE(results[9].ToBoolean());
  EXPECT_EQ(results.As<std::string>(10), facts->version);
  EXPECT_EQ(results[11].ToBoolean(), facts->batch_mode);
}

TEST(ApplicationTest, QuitIsCarriedOutAtTheEndOfTheFrame) {
  ExportsHost host;
  host.Run("Engine.Application.Quit()");
  // The request alone changes nothing yet. The next step carries it out and returns false to say
  // that the world has quit.
  EXPECT_FALSE(host.World().HasQuit());
  EXPECT_FALSE(host.World().Step(0.1f));
  EXPECT_TRUE(host.World().HasQuit());
}

TEST(PlayerPrefsTest, TypedValuesReachTheEnginePreferences) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local P = Engine.PlayerPrefs
    P.SetInt("count", 3)
    P.SetFloat("_Tips_Interval", 2.5)
    P.SetString("name", "Ann")
    P.SetString("gone", "x")
    P.DeleteKey("gone")
    P.Save()
    return P.GetInt("count"), P.GetFloat("_Tips_Interval"), P.GetString("name"), P.HasKey("gone"),
           P.GetInt("missing", 9), P.GetString("count", "fallback")
  )");
  EXPECT_EQ(results.As<int>(0), 3);
  EXPECT_EQ(results.As<double>(1), 2.5);
  EXPECT_EQ(results.As<std::string>(2), "Ann");
  EXPECT_FALSE(results[3].ToBoolean());
  EXPECT_EQ(results.As<int>(4), 9);
  EXPECT_EQ(results.As<std::string>(5), "fallback");  // a key of another type reads as the default

  // A second object opened on the same file sees only what Save wrote to disk, not what the first
  // one holds in memory.
  engine::PlayerPrefs saved(host.PersistentFolder() / "player_prefs.json");
  EXPECT_EQ(saved.GetInt("count"), 3);
  EXPECT_EQ(saved.GetString("name"), "Ann");
  // 2^40 doesn't fit in 32 bits, and it is refused instead of being cut down.
  EXPECT_THAT(host.ErrorOf("Engine.PlayerPrefs.SetInt('big', 2^40)"),
              HasSubstr("out of range for a 32-bit integer"));
}

}  // namespace
}  // namespace exports_test
