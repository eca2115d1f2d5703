// Scripts driving line renderers, render textures, particle systems, tweens
// and scroll views through their exported names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/line_renderer.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/render_texture.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/tween.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using namespace engine;

// Drives rendering, particle, tween and scroll-view types from Lua, then checks the outcome
// through script results and, in places, through the C++ components behind them. The fixture gives
// each test its own host, and Lua globals last from one Run to the next within it, so chunks can
// share tweens and handles. Tests move time forward with World().Step, which makes the expected
// tween values simple fractions. The teardown test makes its own host, because the host's
// destruction is what it exercises.
class RenderLuaTest : public ::testing::Test {
 protected:
  ExportsHost host;
};

// With a count of 2 the valid indexes are 0 and 1. Setting index 2 returns false and leaves the
// count alone, so the line doesn't grow.
TEST_F(RenderLuaTest, LineRenderersRefusePositionsBeyondTheCount) {
  scripting::LuaResults results = host.Run(R"(
    local line = Engine.GameObject("Bolt"):AddComponent(Engine.LineRenderer)
    line.positionCount = 2
    local inside = line:SetPosition(1, Engine.Vector3(1, 2, 3))
    local beyond = line:SetPosition(2, Engine.Vector3(9, 9, 9))
    line.startWidth = 0.5
    return inside, beyond, line:GetPosition(1).y, line.positionCount
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_FALSE(results[1].ToBoolean());
  EXPECT_EQ(results[2].As<float>(), 2.0f);
  EXPECT_EQ(results[3].As<int>(), 2);
  EXPECT_FLOAT_EQ(host.World().Find("Bolt")->GetComponent<LineRenderer>()->StartWidth(), 0.5f);
  // Reading out of range raises an error where writing only returns false. Index 0 already fails
  // here, as a new line has no positions.
  EXPECT_THAT(host.ErrorOf("local l = Engine.GameObject('L'):AddComponent(Engine.LineRenderer); l:GetPosition(0)"),
              testing::HasSubstr("outside the position count"));
}

// A released texture is handed out again for the next request of the same size, so a and b are one
// object. The blit stretches the single source pixel over the 4 by 2 target, which is why the far
// corner (3, 1) reads 9.
TEST_F(RenderLuaTest, TemporaryTexturesAndBlitsFromScripts) {
  // The pool is reached without the host, so a new host alone doesn't promise an empty one.
  RenderTexture::ClearPool();
  scripting::LuaResults results = host.Run(R"(
    local a = Engine.RenderTexture.GetTemporary(4, 2)
    Engine.RenderTexture.ReleaseTemporary(a)
    local b = Engine.RenderTexture.GetTemporary(4, 2)
    local source = Engine.Texture2D(1, 1)
    source:SetPixels32({Engine.Color32(9, 8, 7, 6)})
    Engine.Graphics.Blit(source, b)
    return a == b, b:GetPixel(3, 1).r, b.format == Engine.RenderTextureFormat.Default
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_EQ(results[1].As<int>(), 9);
  EXPECT_TRUE(results[2].ToBoolean());
  RenderTexture::ClearPool();
}

// A module such as system.main is a handle onto the system, not a copy. The script writes through
// a kept handle and through ones fetched on the spot, and the C++ side must see both. Each
// playback flag is read before the next call changes it.
TEST_F(RenderLuaTest, ParticleModulesWriteThroughToTheirSystem) {
  scripting::LuaResults results = host.Run(R"(
    local system = Engine.GameObject("Sparks"):AddComponent(Engine.ParticleSystem)
    local main = system.main
    main.duration = 2
    main.loop = false
    main.startLifetime = Engine.MinMaxCurve(1, 3)
    system.emission.rateOverTime = 12
    system.shape.shapeType = Engine.ParticleSystemShapeType.Circle
    local playing = system.isPlaying
    system:Pause()
    local paused = system.isPaused
    system:Stop(true, Engine.ParticleSystemStopBehavior.StopEmittingAndClear)
    return playing, paused, system.isStopped, system.main.startLifetime.constantMax
  )");
  EXPECT_TRUE(results[0].ToBoolean()) << "played on awake";
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_TRUE(results[2].ToBoolean());
  EXPECT_EQ(results[3].As<float>(), 3.0f);
  const ParticleSystem& system = *host.World().Find("Sparks")->GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(system.Main().duration, 2.0f);
  EXPECT_FALSE(system.Main().loop);
  // A curve made from two numbers becomes a random range between constants, with 1 as the min and
  // 3 as the max.
  EXPECT_EQ(system.Main().start_lifetime.mode, CurveMode::TwoConstants);
  EXPECT_FLOAT_EQ(system.Main().start_lifetime.constant_min, 1.0f);
  EXPECT_FLOAT_EQ(system.Emission().rate_over_time, 12.0f);
  EXPECT_EQ(system.Shape().shape_type, ParticleShapeType::Circle);
  // The handle is stored in a global so that it outlives this chunk and can be used after its
  // system is destroyed.
  host.Run(R"(
    local object = Engine.GameObject("Gone")
    kept = object:AddComponent(Engine.ParticleSystem).main
    Engine.Object.Destroy(object)
  )");
  // Lets a whole step pass after Destroy, so the write below tests a handle whose system has been
  // removed.
  host.World().Step(0.1f);
  EXPECT_THAT(host.ErrorOf("kept.duration = 1"), testing::HasSubstr("is gone"));
}

// Follows one tween from 0 to 10 over a duration of 1: a step of 0.5 gives 5, time scale 0 holds
// it there, and another 0.5 completes it. Its callback then starts a second tween back to 0.
TEST_F(RenderLuaTest, TweensFromScriptsMoveCompleteChainAndDie) {
  // Linear easing makes half the time give half the value. The empty owner table serves only as an
  // identity by which Kill can find the tweens later.
  host.Run(R"(
    state = {value = 0, done = 0, bar = 0}
    owner = {}
    local function get() return state.value end
    local function set(v) state.value = v end
    tween = Tweening.Tween.To(get, set, 10, 1):SetEase(Tweening.Ease.Linear):SetTarget(owner)
      :OnComplete(function()
        state.done = state.done + 1
        back = Tweening.Tween.To(get, set, 0, 1):SetTarget(owner)
      end)
    bar = Tweening.Tween.To(function() return state.bar end, function(v) state.bar = v end, 1, 1)
      :SetEase(Tweening.Ease.Linear):SetUpdate(true)
  )");
  host.World().Step(0.5f);
  EXPECT_EQ(host.Run("return state.value")[0].As<float>(), 5.0f);
  host.Run("Engine.Time.timeScale = 0");
  host.World().Step(0.25f);
  scripting::LuaResults paused = host.Run("return state.value, state.bar");
  EXPECT_EQ(paused[0].As<float>(), 5.0f) << "a scaled tween stands at time scale 0";
  EXPECT_EQ(paused[1].As<float>(), 0.75f) << "an unscaled one goes on";
  host.Run("Engine.Time.timeScale = 1");
  host.World().Step(0.5f);
  // The return list reads back:IsActive() on both sides of Kill, to show the handle changing from
  // live to dead.
  scripting::LuaResults done = host.Run(R"(
    return state.value, state.done, tween:IsActive(), back:IsActive(), Tweening.Tween.Kill(owner),
           back:IsActive()
  )");
  // Still the full 10: the tween started by the callback hasn't moved the value within the same
  // step.
  EXPECT_EQ(done[0].As<float>(), 10.0f);
  EXPECT_EQ(done[1].As<int>(), 1);
  EXPECT_FALSE(done[2].ToBoolean());
  EXPECT_TRUE(done[3].ToBoolean()) << "the completion callback started a new tween";
  // Both tweens have this owner, but the first is already complete, so only the second is counted.
  EXPECT_EQ(done[4].As<int>(), 1);
  EXPECT_FALSE(done[5].ToBoolean()) << "a killed tween's handle reads dead";
}

// An error in the setter must not leave Step as an exception. The tween is dropped after it, so
// the same error can't come back on every frame.
TEST_F(RenderLuaTest, AScriptErrorInATweenSetterIsReportedAndTheFrameGoesOn) {
  host.Run(R"(
    Tweening.Tween.To(function() return 0 end, function(v) error("broken setter") end, 1, 1)
  )");
  EXPECT_NO_THROW(host.World().Step(0.1f));
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// The list shows rows that start inside its viewport: 120 / 50 = 2.4, so three rows. Scrolling to
// 500 puts row 500 / 50 = 10 at the top and asks for three more. The grid's viewport is one cell
// high, so only its first row of four is requested out of six cells.
TEST_F(RenderLuaTest, ListAndGridViewsAreFilledFromTemplatesByScripts) {
  scripting::LuaResults results = host.Run(R"(
    local list = Engine.GameObject("List"):AddComponent(Engine.ListView)
    list:AddItemTemplate("Row", Engine.GameObject("RowTemplate"))
    list.itemLength = 50
    list.viewportLength = 120
    local asked = {}
    list:Initialize(100, function(view, index)
      asked[#asked + 1] = index
      return view:NewItem("Row")
    end)
    list.scrollPosition = 500
    local grid = Engine.GameObject("Grid"):AddComponent(Engine.GridView)
    grid:AddItemTemplate("Cell", Engine.GameObject("CellTemplate"))
    grid.columnCount = 4
    grid.cellSize = Engine.Vector2(10, 10)
    grid.viewportLength = 10
    local cells = {}
    grid:Initialize(6, function(view, index, row, column)
      cells[#cells + 1] = row * 10 + column
      return view:NewItem("Cell")
    end)
    return #asked, list:GetShownItem(10).itemIndex, list.shownItemCount, list.scrollPosition,
           table.concat(cells, ","), grid:GetShownItem(3).templateName
  )");
  EXPECT_EQ(results[0].As<int>(), 3 + 3) << "rows 0..2, then 10..12";
  // GetShownItem takes the item's index in the whole list, not its place among the three shown.
  EXPECT_EQ(results[1].As<int>(), 10);
  EXPECT_EQ(results[2].As<int>(), 3);
  // The position is kept as set, being well within the content length of 100 * 50 = 5000.
  EXPECT_EQ(results[3].As<float>(), 500.0f);
  // Each entry is row * 10 + column, both counted from 0, so a cell from the second row would show
  // up as 10 or more.
  EXPECT_EQ(*results[4].String(), "0,1,2,3");
  EXPECT_EQ(*results[5].String(), "Cell");
  // Initialize fills the viewport at once, so a provider that returns the wrong type fails inside
  // that call and the error reaches the script.
  EXPECT_THAT(host.ErrorOf(R"(
    local list = Engine.GameObject("Bad"):AddComponent(Engine.ListView)
    list.viewportLength = 100
    list:Initialize(3, function() return Engine.GameObject("NotAnItem") end)
  )"),
              testing::HasSubstr("ScrollItem"));
}

// The host ends with a tween and a provider still holding script functions.
TEST(RenderLuaTeardownTest, ScriptFunctionsHeldByLiveTweensAndViewsOutliveTheirHostSafely) {
  // Destroyed at the closing brace, after the last assertion. The test passes only if that
  // destruction goes through while script functions are still held.
  ExportsHost host;
  // A duration of 100 keeps the tween far from complete after the short step below.
  host.Run(R"(
    x = 0
    Tweening.Tween.To(function() return x end, function(v) x = v end, 1, 100):OnComplete(function() end)
    local list = Engine.GameObject("List"):AddComponent(Engine.ListView)
    list:AddItemTemplate("Row", Engine.GameObject("Row"))
    list.viewportLength = 100
    list:Initialize(10, function(view) return view:NewItem("Row") end)
  )");
  host.World().Step(0.1f);
  // Confirms that the tween is still live when the host goes; otherwise the teardown would have no
  // tween callbacks to release.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
}

}  // namespace
}  // namespace exports_test
