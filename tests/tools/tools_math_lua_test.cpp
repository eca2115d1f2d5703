// The numeric and physics members of Brem.Tools as scripts call them: output
// parameters as extra results, the chance roll's form chosen by the number's
// subtype, the shared collider array.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/script_host.hpp"
#include "tools/lua_exports.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

// Members are destroyed in reverse order, so the script host goes first, while the world its
// scripts may refer to still exists, and the settings go last.
class ToolsMathLuaTest : public ::testing::Test {
 protected:
  test_support::ScopedProcessSettings settings;
  engine::World world;
  test_support::ScriptHost host{Brem::RegisterToolsExports};
};

TEST_F(ToolsMathLuaTest, OutputParametersComeBackAfterTheResult) {
  // The lines y = x and x + y = 4 meet at (2, 2), beyond both pairs of points, so they count as
  // endless lines and not as segments.
  auto results = host.Run(R"(
    local crossed, point = Brem.Tools.LineIntersectionPoint(Engine.Vector2(0, 0), Engine.Vector2(1, 1),
                                                            Engine.Vector2(4, 0), Engine.Vector2(3, 1))
    local arrived, fx, fy, fz = Brem.Tools.V3_MoveTowards(0, 0, 0, 3, 0, 0, 10)
    return crossed, point.x, arrived, fz, Brem.Tools.GetParallelPoints(Engine.Vector3(0, 0, 0),
                                                                       Engine.Vector3(0, 1, 0), 3, 2)[0].x
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_FLOAT_EQ(results[1].As<float>(), 2.0f);
  EXPECT_FALSE(results[2].ToBoolean());
  EXPECT_FLOAT_EQ(results[3].As<float>(), 3.0f);
  EXPECT_FLOAT_EQ(results[4].As<float>(), 2.0f);
  // The first argument is the low word: 1 + 2 * 65536 = 65538.
  EXPECT_EQ(host.Eval<int>("return Brem.Tools.MakeDword(1, 2)"), 65538);
  // 2^30 + 1 would need 2^31, which a 32-bit int cannot hold.
  EXPECT_NE(host.ErrorOf("return Brem.Tools.GetNearestPower2(1073741825)").find("no int power of two"),
            std::string::npos);
  EXPECT_NE(host.ErrorOf("return Brem.Tools.GetSmartNpcPoints(Engine.Vector3(1, 0, 0), 2147483647, "
                         "Engine.Vector3(0, 0, 0), 10, 3)")
                .find("GetSmartNpcPoints: 2147483647 points are more than the limit of 100000"),
            std::string::npos);
}

TEST_F(ToolsMathLuaTest, AnIntegerChanceOfAByteRollsTheByteForm) {
  struct Case {
    const char* chance;
    bool byte_form;
  };
  // Lua tells 50, an integer, from 50.0, a float. 256 and -1 are integers too, but lie outside 0
  // to 255, so they take the float form.
  const Case cases[] = {{"50", true},    {"0", true},    {"255", true},
                        {"50.0", false}, {"256", false}, {"-1", false}};
  int forms_differ = 0;
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      // The same seed goes in before each of the three rolls, so they start from the same random
      // state and differ only by the form used.
      engine::Random::Default().InitState(seed);
      const bool scripted = host.Eval<bool>(std::string("return Brem.Tools.Probability(") + c.chance + ")");
      const float chance = std::stof(c.chance);
      engine::Random::Default().InitState(seed);
      // The mask keeps the cast in range: 256 becomes 0 and -1 becomes 255. For such rows the byte
      // roll serves just to count differing forms.
      const bool as_byte =
          Brem::Tools::Probability(static_cast<std::uint8_t>(static_cast<int>(chance) & 0xFF));
      engine::Random::Default().InitState(seed);
      const bool as_float = Brem::Tools::Probability(chance);
      EXPECT_EQ(scripted, c.byte_form ? as_byte : as_float) << c.chance << " seed " << seed;
      forms_differ += as_byte != as_float ? 1 : 0;
    }
  }
  EXPECT_GT(forms_differ, 0);  // the seeds tell the forms apart
}

TEST_F(ToolsMathLuaTest, OverlapBoxAllHandsOutTheSharedArray) {
  // Both boxes overlap the query around the origin. A ray from the left meets the box at 0 first,
  // at its edge x = -0.5.
  for (float x : {0.0f, 0.5f}) {
    auto& box = world.CreateGameObject("Box").AddComponent<engine::BoxCollider2D>();
    box.GetTransform().SetPosition({x, 0, 0});
  }
  auto results = host.Run(R"(
    local count, colliders = Brem.Tools.Physics2DOverlapBoxAll(Engine.Vector3(0, 0, 0), Engine.Vector3(1, 1, 0), -1)
    local hit = Brem.Tools.Physics2DRaycast(Engine.Ray(Engine.Vector3(-5, 0, 3), Engine.Vector3(1, 0, 0)))
    local heard
    local crossed = Brem.Tools.Physics2DLinecast(-5, 0, 0, 0, -1, function(h) heard = h.point.x end)
    return count, colliders.Count, colliders[1] ~= nil, colliders[2] == nil,
           colliders == Brem.Tools.sCollider2Ds, hit.point.x, crossed, heard
  )");
  EXPECT_EQ(results[0].As<int>(), 2);
  // Count is the length of the shared array, not the number of hits, so callers must go by the
  // first result: index 1 is the second hit and index 2 is empty.
  EXPECT_EQ(results[1].As<int>(), 100);
  EXPECT_TRUE(results[2].ToBoolean());
  EXPECT_TRUE(results[3].ToBoolean());
  EXPECT_TRUE(results[4].ToBoolean());
  EXPECT_FLOAT_EQ(results[5].As<float>(), -0.5f);
  EXPECT_TRUE(results[6].ToBoolean());
  // The callback must run within the linecast call, since the return statement reads heard
  // straight afterwards.
  EXPECT_FLOAT_EQ(results[7].As<float>(), -0.5f);
}

}  // namespace
}  // namespace brem_test
