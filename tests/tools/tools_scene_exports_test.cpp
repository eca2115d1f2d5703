/*
 * Runs small Lua scripts against the exported Brem.Tools functions and compares one returned
 * string, so a single check covers several calls. What matters here is the binding: which overload
 * a nil or a boolean selects, how output arguments turn into extra results, and how bad arguments
 * become Lua errors. The world is created before the script host and outlives it, because the
 * scripts hold objects that live in that world.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/world.hpp"
#include "tests/support/script_host.hpp"
#include "tools/lua_exports.hpp"
#include "tools/tools.hpp"

namespace brem_test {
namespace {

using testing::HasSubstr;

class ToolsSceneExportsTest : public testing::Test {
 protected:
  // The reference is static and a script may have pointed it at an object of this world. The body
  // runs before the members are destroyed, so the reference is cleared while both host and world
  // still exist.
  ~ToolsSceneExportsTest() override { Brem::Tools::_null.Reset(); }

  engine::World world_;
  test_support::ScriptHost host_{Brem::RegisterToolsExports};
};

// A nil parent picks the attaching form (the root, world placement kept); a
// boolean picks the detaching form.
TEST_F(ToolsSceneExportsTest, SetParentTellsNilParentFromTheDetachForm) {
  // Each child starts at local x 1 and scale 0.5 under a parent of scale 2, which is world x 2 and
  // scale 1. The attaching form keeps the world values, giving 2 and 1. The detaching form with
  // false carries the local ones over, giving 1 and 0.5. The last two calls agree, so an omitted
  // parent and a nil one mean the same, and both reset the position.
  EXPECT_EQ(host_.Eval<std::string>(R"lua(
    local T = Brem.Tools
    local parent = Engine.GameObject("Parent")
    T.SetScale(parent, 2, 2, 2)
    local function child()
      local c = Engine.GameObject("Child")
      T.SetParent(c.transform, parent.transform)
      T.SetPosition(c, 1, 0, 0)
      return c
    end
    local a, b, c, d = child(), child(), child(), child()
    T.SetParent(a.transform, nil, true)
    T.SetParent(b.transform, false, true)
    T.SetParent(c)
    T.SetParent(d, nil)
    local function s(o)
      return tostring(o.transform.parent == nil) .. " " .. o.transform.localPosition.x .. " " .. o.transform.localScale.x
    end
    return s(a) .. "|" .. s(b) .. "|" .. s(c) .. "|" .. s(d))lua"),
            "true 2.0 1.0|true 1.0 0.5|true 0.0 1.0|true 0.0 1.0");
}

TEST_F(ToolsSceneExportsTest, NullReferenceAndLookups) {
  // Nil counts as null before the script assigns _null, and afterwards the assigned object does
  // too, while other objects do not.
  EXPECT_EQ(host_.Eval<std::string>(R"lua(
    local T = Brem.Tools
    local root = Engine.GameObject("Root")
    local a = Engine.GameObject("a")
    T.SetParent(a, root, true)
    local before = T.IsNull(nil)
    T._null = a
    local same = T.IsNull(a)
    local other = T.IsNull(root)
    return tostring(before) .. tostring(same) .. tostring(other) .. " " ..
           T.DFSFindObject(root.transform, "a").name .. " " .. T.GetRootPathName(a.transform) .. " " ..
           tostring(T.GetGameObject("none", root, false)))lua"),
            "truetruefalse a /a/Root nil");
}

TEST_F(ToolsSceneExportsTest, UiPointsComeBackAsExtraResults) {
  // The two additions put the box at (10, 5) with size 200 by 100, so the point (20, 15) is (10,
  // 10) from its centre. The coordinates follow the boolean as a second and third result.
  EXPECT_EQ(host_.Eval<std::string>(R"lua(
    local T = Brem.Tools
    local box = Engine.GameObject("Box"):AddComponent(Engine.RectTransform)
    T.SetSizeDelta(box, 100, 50)
    T.AddSizeDelta(box, 100, 50)
    T.SetAnchorPosition(box, 10, 0)
    T.AddAnchorPosition(box, 0, 5)
    local ok, x, y = T.WorldToUILocalPoint(20, 15, 0, nil, nil, box)
    local r = T.GetRectTransformScreenRect(box)
    return tostring(ok) .. " " .. x .. " " .. y .. " " .. r.width .. "x" .. r.height)lua"),
            "true 10.0 10.0 200.0x100.0");
}

TEST_F(ToolsSceneExportsTest, RigidPlacementTakesTheBody) {
  // The angle is rounded before printing because rotation arithmetic may not return exactly 90.
  EXPECT_EQ(host_.Eval<std::string>(R"lua(
    local T = Brem.Tools
    local body = Engine.GameObject("Body"):AddComponent(Engine.Rigidbody)
    T.SetRigidPosition(body, 1, 2, 3)
    T.SetRigidEuler(body, 0, 90, 0)
    local p, e = body.transform.localPosition, body.transform.localEulerAngles
    return p.x .. " " .. p.y .. " " .. p.z .. " " .. math.floor(e.y + 0.5))lua"),
            "1.0 2.0 3.0 90");
}

// The calls mix nil objects with plain transforms where a RectTransform or a Rigidbody is needed.
// Only the presence of an error is checked, so its wording may change freely.
TEST_F(ToolsSceneExportsTest, MissingObjectsAndWrongKindsAreLuaErrors) {
  const char* calls[] = {
      "Brem.Tools.SetPosition(nil, 1, 2, 3)",
      "Brem.Tools.ResetTransform(nil)",
      "Brem.Tools.DFSFindObject(nil, 'a')",
      "Brem.Tools.GetRootPathName(nil)",
      "Brem.Tools.SetAnchorPosition(Engine.GameObject('Plain').transform, 1, 2)",
      "Brem.Tools.ScreenScreenTowards(Engine.GameObject('Plain').transform, 1, 2, 3, 4)",
      "Brem.Tools.DestroyGameObjectChildren(nil)",
      "Brem.Tools.SetRigidPosition(nil, 1, 2, 3)",
      "Brem.Tools.SetRigidEuler(Engine.GameObject('Plain').transform, 1, 2, 3)",
  };
  for (const char* call : calls) {
    EXPECT_THAT(host_.ErrorOf(call), testing::Not(testing::IsEmpty())) << call;
  }
}

}  // namespace
}  // namespace brem_test
