// Components added by scripts and set up by templates through the registry of
// component types.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/component_types.hpp"
#include "platform/engine/scene_template.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {

using testing::HasSubstr;

// The component must be the same one from both sides: AddComponent and GetComponent agree in Lua,
// and the native lookup finds it as well. Test.Tally qualifies because it is entered in
// engine::ComponentTypes besides being exported to Lua.
TEST(AddComponentTest, AScriptAddsARegisteredTypeThatLookupsThenFind) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local object = Engine.GameObject("Holder")
    local added = object:AddComponent(Test.Tally)
    return added == object:GetComponent(Test.Tally), added.awakes, added.gameObject == object
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_EQ(results.As<int>(1), 1);  // awoken at once on an active object
  EXPECT_TRUE(results[2].ToBoolean());
  EXPECT_NE(host.World().Find("Holder")->GetComponent<Tally>(), nullptr);
}

// An object has its transform from creation, so asking for another gives back the existing one.
// The null check shows that the earlier reference is still live, so the equality is not one
// between two destroyed objects.
TEST(AddComponentTest, AddingTheTransformAnObjectHasGivesThatOne) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local object = Engine.GameObject("Holder")
    local before = object.transform
    return object:AddComponent(Engine.Transform) == before, Engine.IsNull(before)
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_FALSE(results[1].ToBoolean());
}

// The rows cover separate refusals: an exported component that is not in the registry, component
// types that cannot be added, a class that is no component, and no type at all.
TEST(AddComponentTest, TypesOutsideTheRegistryOrNotCreatableRaise) {
  struct Case {
    const char* type;
    const char* message;
  };
  const Case cases[] = {
      {"Test.Unlisted", "AddComponent: Test.Unlisted is not a registered component type"},
      {"Framework.SettingComponent", "Framework.SettingComponent cannot be added"},
      {"Engine.Component", "Engine.Component cannot be added"},
      {"Engine.Vector3", "AddComponent needs a component type, got Engine.Vector3"},
      {"nil", "AddComponent needs a component type, got nil"},
  };
  ExportsHost host;
  host.Run("holder = Engine.GameObject('Holder')");
  // The type is pasted into the call as Lua source, so the last row passes the value nil and not a
  // string.
  for (const Case& c : cases) {
    EXPECT_THAT(host.ErrorOf(std::string("holder:AddComponent(") + c.type + ")"), HasSubstr(c.message))
        << c.type;
  }
  // Counted after all the refusals, so a call that raised but still left a component behind would
  // fail here.
  EXPECT_EQ(host.World().Find("Holder")->Components().size(), 1u);  // the transform only
}

TEST(EngineComponentTypesTest, ATemplateSetsUpTheTransform) {
  ExportsHost host;
  const engine::SceneTemplate loaded = engine::SceneTemplate::Load("placed", R"({
    "version": 1,
    "root": {"name": "Root", "children": [{"name": "Arm", "components": [{"type": "Engine.Transform",
        "properties": {"localPosition": [1, 2, 3], "localEulerAngles": [0, 90, 0], "localScale": [2, 2, 2]}}]}]}
  })");
  // The template's root becomes a child of the host's root object, and Arm is child 0 of that
  // copy.
  engine::GameObject& copy = loaded.Instantiate(host.World(), &host.Root().GetTransform());
  const engine::Transform& arm = copy.GetTransform().GetChild(0);
  EXPECT_EQ(arm.LocalPosition(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(arm.LocalScale(), engine::Vector3(2, 2, 2));
  // The angles are in degrees: 90 about y turns the forward axis from (0, 0, 1) to (1, 0, 0).
  EXPECT_EQ(arm.Forward(), engine::Vector3(1, 0, 0));
  EXPECT_EQ(arm.GetGameObject().Components().size(), 1u);  // set up, not replaced
}

}  // namespace
}  // namespace exports_test
