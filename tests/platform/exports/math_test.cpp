// Value types, Mathf and Random from Lua, against known values.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/random.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {


using testing::HasSubstr;
using exports_test::ExportsHost;

// Runs short Lua chunks in an ExportsHost and checks what they return from C++. Plain numeric
// results go through one table: each NumbersCase carries a snippet and the values it must return,
// and a single parameterised body runs them all. The other tests cover what that table can't
// express: equality, printing, error text, Lua's integer and float subtypes, and random draws.
// Each test builds its own host, so globals and changed values don't pass from one to the next.
struct NumbersCase {
  const char* code;  // after "local V3, Q = Engine.Vector3, Engine.Quaternion"
  // One entry for each value the snippet returns, in return order. A true or false outcome has to
  // be turned into 1 or 0 in the snippet, as the SmoothDamp case does.
  std::vector<double> expected;
};

class MathNumbersTest : public testing::TestWithParam<NumbersCase> {};

TEST_P(MathNumbersTest, GivesTheKnownValues) {
  ExportsHost host;
  const NumbersCase& c = GetParam();
  scripting::LuaResults results =
      host.Run(std::string("local V2, V3, V4, Q, C, R, M = Engine.Vector2, Engine.Vector3, Engine.Vector4, "
                           "Engine.Quaternion, Engine.Color, Engine.Rect, Engine.Mathf\n") +
               c.code);
  // Stops the case on a count mismatch, because the loop below indexes the results by the expected
  // size. One call may give several values: RGBToHSV returns three.
  ASSERT_EQ(results.Size(), c.expected.size()) << c.code;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    // Must come before the dereference on the next line: a nil or boolean result ends the case
    // here with its snippet and position.
    ASSERT_TRUE(results[i].Number()) << c.code << " result " << i;
    // The tolerance takes up rounding in the trigonometry and in shortened constants such as
    // 3.14159265.
    EXPECT_NEAR(*results[i].Number(), c.expected[i], 1e-4) << c.code << " result " << i;
  }
}

// Several rows pin a choice of convention. A yaw of 90 turns +x into -z. Lerp with t = 2 is
// clamped to the end value 10, and MoveTowards stops at 1 instead of overshooting to 3. Vector
// indexes start at 0, so v[2] is z. Setting xMin to 4 keeps xMax at 10, so the width becomes 6.
// DeltaAngle(10, 350) takes the short way round: 340 - 360 = -20. RoundToInt(2.5) gives 2, the
// even neighbour. Scaling a colour scales its alpha too, from the default 1 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MathNumbersTest,
    testing::Values(
        NumbersCase{"local v = Q.Euler(0, 90, 0) * V3(1, 0, 0) return v.x, v.y, v.z", {0, 0, -1}},
        NumbersCase{"local v = Q.AngleAxis(90, V3.up) * V3.forward return v.x, v.y, v.z", {1, 0, 0}},
        NumbersCase{"local v = Q.Inverse(Q.Euler(0, 90, 0)) * V3(0, 0, -1) return v.x, v.y, v.z", {1, 0, 0}},
        NumbersCase{"local v = Q.LookRotation(V3.right) * V3.forward return v.x, v.y, v.z", {1, 0, 0}},
        NumbersCase{"local q = Q.Euler(0, 90, 0) * Q.Euler(0, 90, 0) local v = q * V3.forward "
                    "return v.x, v.y, v.z",
                    {0, 0, -1}},
        NumbersCase{"return Q.Slerp(Q.identity, Q.Euler(0, 90, 0), 0.5).eulerAngles.y", {45}},
        NumbersCase{"return Q.Angle(Q.identity, Q.Euler(30, 0, 0))", {30}},
        NumbersCase{
            "local angle, axis = Q.AngleAxis(90, V3.up):ToAngleAxis() return angle, axis.x, axis.y, axis.z",
            {90, 0, 1, 0}},
        NumbersCase{"local v = V3(1, 2, 3) + V3(4, 5, 6) return v.x, v.y, v.z", {5, 7, 9}},
        NumbersCase{"local v = V3(1, 2, 3) - V3(1, 1, 1) return v.x, v.y, v.z", {0, 1, 2}},
        NumbersCase{"local v = -V3(1, -2, 3) return v.x, v.y, v.z", {-1, 2, -3}},
        NumbersCase{"local a, b = V3(1, 2, 3) * 2, 2 * V3(1, 2, 3) return a.x, a.z, b.y", {2, 6, 4}},
        NumbersCase{"local v = V3(2, 4, 6) / 2 return v.x, v.y, v.z", {1, 2, 3}},
        NumbersCase{"local v = V3.Cross(V3.right, V3.up) return v.x, v.y, v.z", {0, 0, 1}},
        NumbersCase{"return V3.Dot(V3(1, 2, 3), V3(4, 5, 6)), V3.Distance(V3.zero, V3(3, 4, 0))", {32, 5}},
        NumbersCase{
            "local v = V3(3, 4, 0) return v.magnitude, v.sqrMagnitude, v.normalized.x, v.normalized.y",
            {5, 25, 0.6, 0.8}},
        NumbersCase{"local v = V3(3, 4, 0) v:Normalize() return v.x, v.y", {0.6, 0.8}},
        NumbersCase{"return V3.Angle(V3.right, V3.up), V3.Angle(V3.right, V3.left)", {90, 180}},
        NumbersCase{"return V3.Lerp(V3.zero, V3(10, 0, 0), 0.25).x, V3.Lerp(V3.zero, V3(10, 0, 0), 2).x",
                    {2.5, 10}},
        NumbersCase{
            "return V3.MoveTowards(V3.zero, V3(10, 0, 0), 3).x, V3.MoveTowards(V3.zero, V3(1, 0, 0), 3).x",
            {3, 1}},
        NumbersCase{"local v = V3(1, 2, 3) v.y = 7 v[2] = 9 return v[0], v.y, v.z", {1, 7, 9}},
        NumbersCase{"local v = V2.Perpendicular(V2(1, 0)) return V2(3, 4).magnitude, v.x, v.y", {5, 0, 1}},
        NumbersCase{"local v = V4(1, 2, 3, 4) + V4.one return v.x, v.w, V4.Dot(v, V4(1, 0, 0, 0))",
                    {2, 5, 2}},
        NumbersCase{"local c = C(1, 1, 1) * 0.5 return c.r, c.a", {0.5, 0.5}},
        NumbersCase{"local c = C.Lerp(C.black, C.white, 0.5) return c.r, c.g, c.b, c.a", {0.5, 0.5, 0.5, 1}},
        NumbersCase{"return C.RGBToHSV(C.blue)", {2.0 / 3.0, 1, 1}},
        NumbersCase{"local r = R(0, 0, 10, 20) return r.center.x, r.center.y, r.xMax, r.yMax",
                    {5, 10, 10, 20}},
        NumbersCase{"local r = R(0, 0, 10, 20) r.xMin = 4 return r.x, r.width", {4, 6}},
        NumbersCase{"return M.Clamp(5, 0, 3), M.Clamp(0.25, 0, 1), M.DeltaAngle(10, 350), M.Lerp(0, 10, 0.5)",
                    {3, 0.25, -20, 5}},
        NumbersCase{"return M.PI, M.Deg2Rad * 180, M.RoundToInt(2.5), M.Repeat(370, 360)",
                    {3.14159265, 3.14159265, 2, 10}},
        NumbersCase{"local value, velocity = M.SmoothDamp(0, 10, 0, 1, M.Infinity, 0.1) "
                    "return value > 0 and value < 10 and 1 or 0, velocity > 0 and 1 or 0",
                    {1, 1}}));

// The third comparison builds the same rotation by two routes, Euler angles and axis with angle,
// so it also checks that they agree under ==.
TEST(MathValuesTest, CompareByValueAndPrint) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local V3, Q = Engine.Vector3, Engine.Quaternion
    return V3(1, 2, 3) == V3(1, 2, 3), V3(1, 2, 3) ~= V3(1, 2, 4), Q.Euler(0, 90, 0) == Q.AngleAxis(90, V3.up),
           tostring(V3(1, 2.5, -3)), tostring(Engine.Color.red)
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_TRUE(results[2].ToBoolean());
  // Whole components print without a decimal part: 1 and -3, not 1.0 and -3.0.
  EXPECT_EQ(results.As<std::string>(3), "(1, 2.5, -3)");
  EXPECT_EQ(results.As<std::string>(4), "RGBA(1, 0, 0, 1)");
}

// Reads Vector3.up twice in one chunk. If both reads gave the same object, the second would return
// the 5 just written.
TEST(MathValuesTest, StaticValuesAreFreshCopies) {
  ExportsHost host;
  // Changing a copy leaves the constant it came from alone.
  EXPECT_EQ(host.Run("local up = Engine.Vector3.up up.y = 5 return Engine.Vector3.up.y").As<double>(), 1.0);
}

// Matches only part of each message, so the chunk name and position that Lua may add are left
// open.
TEST(MathValuesTest, BadArgumentsRaiseClearErrors) {
  ExportsHost host;
  EXPECT_THAT(host.ErrorOf("return Engine.Vector3(1, 2, 3) + 1"),
              HasSubstr("Engine.Vector3 expected, got number"));
  EXPECT_THAT(host.ErrorOf("return Engine.Vector3('a')"), HasSubstr("Engine.Vector3"));
  // Indexes run from 0 to 2, so 3 is the first one past the end.
  EXPECT_THAT(host.ErrorOf("local v = Engine.Vector3() return v[3]"), HasSubstr("out of range"));
  // A value type of the wrong kind is refused as well, and the message has to name the type that
  // was passed.
  EXPECT_THAT(host.ErrorOf("return Engine.Quaternion.Euler(Engine.Color.red)"), HasSubstr("Engine.Color"));
  // Writing an unknown field raises an error, so a misspelt name in a script can't pass unnoticed.
  EXPECT_THAT(host.ErrorOf("local v = Engine.Vector3() v.w = 1"),
              HasSubstr("'Engine.Vector3.w' does not exist"));
}

// Lua keeps integers and floats as separate subtypes, and math.type tells them apart. Results that
// came back as floats would still compare equal as numbers, so the subtype is checked by name.
TEST(MathfTest, IntegersStayIntegers) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local M = Engine.Mathf
    return math.type(M.Max(1, 2)), math.type(M.Max(1.5, 2)), M.Max(1.5, 2), M.Abs(-7), math.type(M.Abs(-7))
  )");
  EXPECT_EQ(results.As<std::string>(0), "integer");
  // One float argument makes the result a float, even though the larger argument, 2, was written
  // as an integer.
  EXPECT_EQ(results.As<std::string>(1), "float");
  EXPECT_EQ(results.As<double>(2), 2.0);
  EXPECT_EQ(results.As<int>(3), 7);
  EXPECT_EQ(results.As<std::string>(4), "integer");
}

// Seeds and draws in the same chunk, then compares with the first draw of a separate C++ generator
// given the same seed. The two match only if the script uses the same algorithm and the same
// integer form of Range.
TEST(RandomTest, DrawsFromTheEngineDefaultSource) {
  ExportsHost host;
  engine::Random expected(42);
  scripting::LuaResults results = host.Run("Engine.Random.InitState(42) return Engine.Random.Range(0, 100)");
  EXPECT_EQ(results.As<int>(), expected.Range(0, 100));
}

TEST(RandomTest, IntegerRangeExcludesTheMaxAndFloatRangeIncludesItsEnds) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local R = Engine.Random
    R.InitState(3)
    local seen, outside = {}, 0
    for _ = 1, 300 do
      local n = R.Range(0, 3)
      seen[n] = true
      if math.type(n) ~= "integer" or n < 0 or n > 2 then outside = outside + 1 end
      local f = R.Range(0.5, 1.5)
      if f < 0.5 or f > 1.5 then outside = outside + 1 end
      local v = R.value
      if v < 0 or v > 1 then outside = outside + 1 end
    end
    return outside, seen[0] and seen[1] and seen[2] or false, R.Range(4, 4)
  )");
  // Counts violations from all three checks in the loop: the integer draw, the float draw and
  // value.
  EXPECT_EQ(results.As<int>(0), 0);
  EXPECT_TRUE(results[1].ToBoolean());
  // An integer range with equal ends has nothing below its max, and gives the min.
  EXPECT_EQ(results.As<int>(2), 4);
}

}  // namespace
}  // namespace exports_test
