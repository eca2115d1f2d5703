#include <gtest/gtest.h>

#include <string>

#include "lua_host/effect.hpp"
#include "tests/lua_host/entity_host.hpp"

namespace brem_test {
namespace {

// fx(asset, members) creates an effect through Game.Effect with the config's
// members set; each OnStop notes "<Name> stop". ages() lists each effect's
// "<Name>:<age>".
constexpr const char* kScripts = R"(
  notes = {}
  function note(text) notes[#notes + 1] = text end
  function taken() local all = table.concat(notes, ", "); notes = {}; return all end
  function fx(asset, members)
    local c = Brem.Effect.EffConfig()
    c.Asset = asset
    c.Name = asset
    for k, v in pairs(members or {}) do c[k] = v end
    local name = c.Name
    if c.OnStop == nil then c.OnStop = function() note(name .. " stop") end end
    return Brem.Game.Effect:Create(c)
  end
  function count() return Brem.Game.Effect.mEffects.Count end)";

class EffectsTest : public testing::Test {
 protected:
  EffectsTest() { world.Run(kScripts); }
  // Creates the effect as global NAME and steps until it is shown.
  void Shown(const std::string& name, const std::string& asset, const std::string& members = "{}") {
    world.Run(name + " = fx('" + asset + "', " + members + ")");
    ASSERT_TRUE(world.StepUntil(name + ":IsLoaded()")) << name;
  }
  bool Loaded(const std::string& name) const { return host.Eval<bool>("return " + name + ":IsLoaded()"); }
  // Frames of 0.25 s: exact in binary, so ages add up exactly.
  void Seconds(float seconds) const { host.Step(static_cast<int>(seconds / 0.25f + 0.5f), 0.25f); }

  EntityHost world;
  test_support::BootFixture& host = world.host;
};

TEST_F(EffectsTest, GameNamesTheComponentAndCreateListsInTheEffectGroup) {
  EXPECT_TRUE(
      host.Eval<bool>("return Brem.Game.Effect ~= nil and Brem.EffectComponent.EffectGroup == 'Effect'"));
  world.Run(
      "c = Brem.Effect.EffConfig() c.Asset = 'TwoFx' c.Group = 'Monster' e = Brem.Game.Effect:Create(c)");
  EXPECT_EQ(host.Eval<std::string>("return e:GetGroup()"), "Effect");
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
  EXPECT_LT(host.Eval<int>("return e:GetID()"), 0);
}

TEST_F(EffectsTest, LifetimeComesFromTheVisibleSystems) {
  struct Case {
    const char* asset;
    const char* members;
    float duration;
    bool loop;
    int systems;
  };
  const Case cases[] = {
      {"TwoFx", "{}", 2.0f, false, 2},
      {"TwoFx", "{CustomDuration = 3}", 3.0f, false, 2},
      {"HiddenFx", "{}", 1.0f, false, 2},  // the disabled renderer adds neither
      {"Plain", "{CustomDuration = 1}", 1.0f, true, 0},
      {"RangeFx", "{}", 3.0f, false, 1},
      {"InactiveFx", "{}", 0.5f, false, 1},
      {"LoopFx", "{CustomDuration = 1}", 1.5f, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + " " + c.members);
    Shown("e", c.asset, c.members);
    EXPECT_FLOAT_EQ(host.Eval<float>("return e.mDuration"), c.duration);
    EXPECT_EQ(host.Eval<bool>("return e.mIsLoop"), c.loop);
    EXPECT_EQ(host.Eval<int>("return e.mParticleSystems.Count"), c.systems);
    EXPECT_EQ(host.Eval<int>("return e.mEnableParticleSystems.Count"), c.systems);
  }
  EXPECT_EQ(host.Log().Count(framework::LogLevel::Error), 0u);
}

TEST_F(EffectsTest, LayerMovesOnlyTheVisibleSystems) {
  Shown("e", "HiddenFx", "{Layer = 8}");
  EXPECT_EQ(
      host.Eval<std::string>("local u = e.mUnit.CachedTransform "
                             "return u:Find('Off').gameObject.layer .. ' ' .. u:Find('On').gameObject.layer"),
      "0 8");
}

TEST_F(EffectsTest, LoopingWithoutDurationLogsTheExactError) {
  for (const char* asset : {"LoopFx", "Plain"}) {
    SCOPED_TRACE(asset);
    host.Log().Clear();
    Shown("e", asset);
    int errors = 0;
    for (const auto& record : host.Log().Records()) {
      if (record.level == framework::LogLevel::Error) {
        ++errors;
        EXPECT_EQ(record.message, "loop effect need manual varify duration");
      }
    }
    EXPECT_EQ(errors, 1);
    // It lives until deleted.
    Seconds(20);
    EXPECT_TRUE(Loaded("e"));
  }
}

TEST_F(EffectsTest, ShowAttachesFirstThenCreatesRenamesAndMeasures) {
  world.Run(
      "p = Brem.CEntity((function() local c = Brem.CEntity.Config() c.Asset = 'Plain' return c end)())");
  ASSERT_TRUE(world.StepUntil("p:IsLoaded()"));
  world.Run(R"(
    e = fx("TwoFx", {Name = "Blast", Parent = p, OnCreate = function()
      local unit = e.mUnit
      note(unit.Name .. " under " .. unit.CachedTransform.parent.gameObject.name .. " lasting " .. string.format("%g", e.mDuration))
    end}))");
  ASSERT_TRUE(world.StepUntil("e:IsLoaded()"));
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "TwoFx under Plain lasting 0");
  EXPECT_EQ(host.Eval<std::string>("return e:GetName()"), "Blast");
  EXPECT_FLOAT_EQ(host.Eval<float>("return e.mDuration"), 2.0f);
  EXPECT_EQ(EntityHost::Entities().GetParentEntity(host.Eval<int>("return e:GetID()")),
            EntityHost::Entities().GetEntity(host.Eval<int>("return p:GetID()")));
}

TEST_F(EffectsTest, AnEffectOnAPooledInstanceWithoutANameHasTheAssetsName) {
  Shown("e", "TwoFx", "{Name = 'Blast'}");
  world.Run("first = e.mUnit e:Destroy()");
  world.Run("again = fx('TwoFx', {Name = ''})");
  ASSERT_TRUE(host.Eval<bool>("return again:IsLoaded() and again.mUnit == first"));
  EXPECT_EQ(host.Eval<std::string>("return again:GetName()"), "TwoFx");
}

TEST_F(EffectsTest, AnEffectHiddenWithItsParentLeavesTheList) {
  world.Run(
      "p = Brem.CEntity((function() local c = Brem.CEntity.Config() c.Asset = 'Plain' return c end)())");
  ASSERT_TRUE(world.StepUntil("p:IsLoaded()"));
  Shown("e", "LoopFx", "{Parent = p, CustomDuration = 1}");
  world.Run("p:Destroy()");
  EXPECT_FALSE(Loaded("e"));
  Seconds(0.25f);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "LoopFx stop");
  EXPECT_EQ(host.Eval<int>("return count()"), 0);
}

TEST_F(EffectsTest, AnEffectHiddenWithItsParentLeavesItsPooledInstanceAlone) {
  world.Run(
      "p = Brem.CEntity((function() local c = Brem.CEntity.Config() c.Asset = 'Plain' return c end)())");
  ASSERT_TRUE(world.StepUntil("p:IsLoaded()"));
  Shown("e", "LoopFx", "{Parent = p, CustomDuration = 1}");
  world.Run("first = e.mParticleSystems[0] p:Destroy()");
  // The hidden instance serves the next effect, which is told to finish
  // before the first one is destroyed: the first touches it no more.
  world.Run("again = fx('LoopFx', {CustomDuration = 1})");
  ASSERT_TRUE(host.Eval<bool>("return again:IsLoaded() and again.mParticleSystems[0] == first"));
  world.Run("Brem.Game.Effect:PauseAll() Brem.Game.Effect:ResumeAll() again:DoDelete(false)");
  Seconds(0.25f);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "LoopFx stop");
  EXPECT_FALSE(host.Eval<bool>("return first.emission.enabled"));
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
}

TEST_F(EffectsTest, AgesInGameTime) {
  Shown("e", "TwoFx");
  host.World().SetTimeScale(0.5f);
  Seconds(3.75f);
  EXPECT_TRUE(Loaded("e"));
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
  Seconds(0.25f);
  EXPECT_FALSE(Loaded("e"));
  EXPECT_EQ(host.Eval<int>("return count()"), 0);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "TwoFx stop");
}

TEST_F(EffectsTest, DeleteKeepsTheEffectListedForTheUpdateToDestroy) {
  struct Case {
    const char* asset;
    bool rightnow;
    float finishes_after;  // seconds of game time after the delete
  };
  const Case cases[] = {{"TwoFx", true, 0.25f}, {"LoopFx", true, 0.25f}, {"LoopFx", false, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + (c.rightnow ? " right now" : " when done"));
    Shown("e", c.asset);
    host.Eval<std::string>("return taken()");
    Seconds(0.5f);
    world.Run(std::string("Brem.Game.Effect:Delete(e, ") + (c.rightnow ? "true" : "false") + ")");
    EXPECT_EQ(host.Eval<int>("return count()"), 1);
    EXPECT_FALSE(host.Eval<bool>("return e.mParticleSystems[0].emission.enabled"));
    Seconds(c.finishes_after - 0.25f);
    EXPECT_TRUE(Loaded("e"));
    Seconds(0.25f);
    EXPECT_FALSE(Loaded("e"));
    EXPECT_EQ(host.Eval<int>("return count()"), 0);
    EXPECT_EQ(host.Eval<std::string>("return taken()"), std::string(c.asset) + " stop");
  }
}

TEST_F(EffectsTest, DeletingAFinitEffectWhenDoneWarnsAndKeepsItsTime) {
  Shown("e", "TwoFx");
  host.Log().Clear();
  world.Run("e:DoDelete(false)");
  ASSERT_EQ(host.Log().Records().size(), 1u);
  EXPECT_EQ(host.Log().Records()[0].level, framework::LogLevel::Warning);
  EXPECT_EQ(host.Log().Records()[0].message,
            "delete noloop effect until particles done. unnecessary operator???");
  Seconds(1.75f);
  EXPECT_TRUE(Loaded("e"));
  Seconds(0.25f);
  EXPECT_FALSE(Loaded("e"));
}

TEST_F(EffectsTest, PauseHoldsTheAgeAndResumeGoesOn) {
  Shown("a", "TwoFx");
  Shown("b", "RangeFx");
  Seconds(1.0f);
  world.Run("Brem.Game.Effect:PauseAll()");
  EXPECT_TRUE(host.Eval<bool>("return a.mPause and b.mPause and a.mParticleSystems[0].isPaused"));
  const float age = host.Eval<float>("return a.mCurTime");
  Seconds(5.0f);
  EXPECT_FLOAT_EQ(host.Eval<float>("return a.mCurTime"), age);
  EXPECT_TRUE(Loaded("a") && Loaded("b"));
  world.Run("Brem.Game.Effect:ResumeAll()");
  EXPECT_TRUE(host.Eval<bool>("return not a.mPause and a.mParticleSystems[0].isPlaying"));
  Seconds(2.0f - age - 0.25f);
  EXPECT_TRUE(Loaded("a"));
  Seconds(0.25f);
  EXPECT_FALSE(Loaded("a"));
  EXPECT_TRUE(Loaded("b"));
  // A delete right now acts on a paused effect too.
  world.Run("b:Pause() Brem.Game.Effect:Delete(b, true)");
  Seconds(0.25f);
  EXPECT_FALSE(Loaded("b"));
}

TEST_F(EffectsTest, ClearDestroysInListOrderAndKeepsWhatOnStopCreates) {
  Shown("a", "TwoFx", "{Name = 'a'}");
  Shown("b", "LoopFx", "{Name = 'b', CustomDuration = 1}");
  world.Run(
      "c = fx('RangeFx', {Name = 'c', OnStop = function() note('c stop') late = fx('TwoFx', {Name = 'late'}) "
      "end})");
  ASSERT_TRUE(world.StepUntil("c:IsLoaded()"));
  world.Run("Brem.Game.Effect:Clear()");
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "a stop, b stop, c stop");
  EXPECT_FALSE(Loaded("a") || Loaded("b") || Loaded("c"));
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
  ASSERT_TRUE(world.StepUntil("late:IsLoaded()"));
  Seconds(2.0f);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "late stop");
}

TEST_F(EffectsTest, OnStopMayChangeTheListWhileTheUpdateWalksIt) {
  Shown("a", "TwoFx", "{Name = 'a'}");
  Shown("b", "RangeFx", "{Name = 'b'}");
  world.Run(R"(
    c = fx("InactiveFx", {Name = "c", OnStop = function()
      note("c stop")
      Brem.Game.Effect:Delete(b, true)
      Brem.Game.Effect:Clear()
    end}))");
  ASSERT_TRUE(world.StepUntil("c:IsLoaded()"));
  Seconds(0.5f);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "c stop, a stop, b stop");
  EXPECT_EQ(host.Eval<int>("return count()"), 0);
  Seconds(1.0f);
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "");
}

TEST_F(EffectsTest, DestroyRunsOnceAndRestoresTheAuthoredEmission) {
  Shown("e", "HiddenFx");
  world.Run("first = e.mUnit e:DoDelete(true) e:Destroy() e:Destroy()");
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "HiddenFx stop");
  EXPECT_FALSE(Loaded("e"));
  EXPECT_TRUE(
      host.Eval<bool>("return not e.mIsDelete and e.mEffCfg == nil and e.mParticleSystems.Count == 0"));
  Seconds(0.5f);
  EXPECT_EQ(host.Eval<int>("return count()"), 0);
  // The pooled instance comes back as authored: both systems emit.
  world.Run("again = fx('HiddenFx')");
  ASSERT_TRUE(host.Eval<bool>("return again:IsLoaded() and again.mUnit == first"));
  EXPECT_TRUE(host.Eval<bool>("return again.mEnableParticleSystems[0] and again.mEnableParticleSystems[1]"));
}

TEST_F(EffectsTest, AnEffectThatNeverShowsStaysListedUntilDeletedRightNow) {
  world.Run("e = fx('Missing')");
  Seconds(5.0f);
  EXPECT_FALSE(Loaded("e"));
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
  world.Run("Brem.Game.Effect:Delete(e, false)");
  Seconds(5.0f);
  EXPECT_EQ(host.Eval<int>("return count()"), 1);
  world.Run("Brem.Game.Effect:Delete(e, true)");
  Seconds(0.25f);
  EXPECT_EQ(host.Eval<int>("return count()"), 0);
}

TEST_F(EffectsTest, QuitDropsTheListWithoutDestroying) {
  // The log outlives the scripts: each OnStop prints.
  world.Run(
      "function loud(name) return {CustomDuration = 1, OnStop = function() print('say ' .. name) end} end");
  Shown("a", "LoopFx", "loud('cleared')");
  Shown("b", "LoopFx", "loud('quit')");
  world.Run("Brem.Game.Effect:Delete(a, true)");
  host.Step();
  EXPECT_EQ(host.Printed(), "cleared");
  world.Run("Brem.Game.Quit()");
  host.Step(3);
  EXPECT_EQ(host.Printed(), "cleared");
}

}  // namespace
}  // namespace brem_test
