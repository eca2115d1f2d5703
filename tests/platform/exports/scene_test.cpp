// Scene objects, transforms, components and routines driven from Lua.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/game_object.hpp"
#include "platform/framework/event_component.hpp"
#include "tests/platform/exports/exports_support.hpp"

namespace exports_test {
namespace {


using testing::HasSubstr;
using exports_test::ExportsHost;

// Lua scripts build, move, clone, destroy and search scene objects, and the results are checked
// both from Lua and through the engine's C++ interface on the same world. Values that must last
// from one Run to the next are Lua globals, while the rest are locals and have to be looked up
// again by name. Where an effect belongs to a frame, such as destruction or a routine's next step,
// the test steps the world between scripts.
TEST(SceneTest, HierarchyBuiltFromLuaIsTheEngineHierarchy) {
  ExportsHost host;
  host.Run(R"(
    local V3 = Engine.Vector3
    local ship = Engine.GameObject("Ship")
    local turret = Engine.GameObject("Turret")
    turret.transform:SetParent(ship.transform)
    ship.transform.position = V3(10, 0, 0)
    ship.transform.rotation = Engine.Quaternion.Euler(0, 90, 0)
    turret.transform.localPosition = V3(0, 0, 2)
    turret.layer = 5
  )");
  // The object is looked up from C++, so it must exist in the engine's own world and not just as a
  // Lua value.
  engine::GameObject* ship = host.World().Find("Ship");
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->GetTransform().ChildCount(), 1);
  engine::Transform& turret = ship->GetTransform().GetChild(0);
  EXPECT_EQ(turret.GetGameObject().GetName(), "Turret");
  EXPECT_EQ(turret.GetGameObject().GetLayer(), 5);
  // Forward of a ship turned 90 degrees about y is world right.
  EXPECT_EQ(turret.Position(), engine::Vector3(12, 0, 0));

  scripting::LuaResults results = host.Run(R"(
    local ship = Engine.GameObject.Find("Ship")
    local t = ship.transform
    local turret = t:Find("Turret")
    local p = turret.position
    local back = t:InverseTransformPoint(p)
    return t.childCount, t:GetChild(0) == turret, turret.parent == t, turret.root == t,
           p.x, back.z, t:TransformDirection(Engine.Vector3.forward).x, turret.name, t:Find("Missing")
  )");
  EXPECT_EQ(results.As<int>(0), 1);
  // The two sides are reached by different routes, by index and by name, and still compare equal
  // because they stand for one engine object.
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_TRUE(results[2].ToBoolean());
  EXPECT_TRUE(results[3].ToBoolean());
  // The turret's local (0, 0, 2) becomes (2, 0, 0) under the ship's 90 degree turn, and the ship's
  // own x of 10 makes 12.
  EXPECT_NEAR(results.As<double>(4), 12.0, 1e-4);
  // Taking the world position back through the ship's transform undoes both the turn and the
  // offset, leaving the local z of 2.
  EXPECT_NEAR(results.As<double>(5), 2.0, 1e-4);
  EXPECT_NEAR(results.As<double>(6), 1.0, 1e-4);
  EXPECT_EQ(results.As<std::string>(7), "Turret");
  // A path that matches no child gives nil and raises no error.
  EXPECT_TRUE(results[8].IsNil());
}

TEST(SceneTest, InstantiateClonesTheHierarchy) {
  ExportsHost host;
  scripting::LuaResults results = host.Run(R"(
    local original = Engine.GameObject("Tower")
    Engine.GameObject("Flag").transform:SetParent(original.transform)
    original.transform.position = Engine.Vector3(1, 2, 3)
    local holder = Engine.GameObject("Holder")
    local copy = Engine.Object.Instantiate(original, holder.transform)
    return copy.name, copy.transform.childCount, copy.transform.parent == holder.transform,
           copy.transform.localPosition.y, copy:GetInstanceID() ~= original:GetInstanceID()
  )");
  // The copy's name is the original's with "(Clone)" added.
  EXPECT_EQ(results.As<std::string>(0), "Tower(Clone)");
  // The one child is the copy of "Flag", so the clone takes in the objects below the original as
  // well.
  EXPECT_EQ(results.As<int>(1), 1);
  EXPECT_TRUE(results[2].ToBoolean());
  // The holder was not moved from where it was created, so the original's y of 2 shows unchanged
  // as the copy's local y.
  EXPECT_NEAR(results.As<double>(3), 2.0, 1e-4);
  EXPECT_TRUE(results[4].ToBoolean());
}

TEST(SceneTest, TransformOperationsFromLua) {
  ExportsHost host;
  // The two moves lead to (1, 2, 0). The quarter turn about y then points forward along x. LookAt
  // aims from (1, 2, 0) at (1, 2, -5), which is straight down the z axis, so looking.z is -1.
  scripting::LuaResults results = host.Run(R"(
    local V3 = Engine.Vector3
    local t = Engine.GameObject("Mover").transform
    t:Translate(V3(1, 0, 0))
    t:Translate(0, 2, 0, Engine.Space.World)
    local moved = t.position
    t:Rotate(V3.up, 90)
    local turned = t.forward
    t:LookAt(V3(1, 2, -5))
    local looking = t.forward
    t.localScale = V3(2, 2, 2)
    local copy = t.position
    copy.x = 100
    return moved.x, moved.y, turned.x, looking.z, t.lossyScale.y, t.position.x
  )");
  EXPECT_NEAR(results.As<double>(0), 1.0, 1e-4);
  EXPECT_NEAR(results.As<double>(1), 2.0, 1e-4);
  EXPECT_NEAR(results.As<double>(2), 1.0, 1e-4);
  EXPECT_NEAR(results.As<double>(3), -1.0, 1e-4);
  // The object has no parent, so its lossy scale equals the local scale of 2.
  EXPECT_NEAR(results.As<double>(4), 2.0, 1e-4);
  // Values read from a transform are copies.
  EXPECT_NEAR(results.As<double>(5), 1.0, 1e-4);
}

TEST(SceneTest, DestroyedObjectTestsAsDestroyedAndRaisesOnUse) {
  ExportsHost host;
  // The names are left global on purpose: later scripts need these same references after the
  // object is gone.
  host.Run(R"(
    doomed = Engine.GameObject("Doomed")
    doomed_transform = doomed.transform
    Engine.Object.Destroy(doomed)
    still_there = Engine.IsNull(doomed)
  )");
  // Destruction waits for the end of the frame.
  EXPECT_FALSE(host.Run("return still_there")[0].ToBoolean());
  // This step carries out the destruction that the script only asked for.
  host.World().Step(0.1f);
  scripting::LuaResults results = host.Run(R"(
    return Engine.IsNull(doomed), Engine.IsNull(doomed_transform), tostring(doomed), Engine.GameObject.Find("Doomed")
  )");
  // The Lua variables still hold values, so it is Engine.IsNull that tells a destroyed object from
  // a live one. The transform goes together with its object.
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_EQ(results.As<std::string>(2), "null");
  EXPECT_TRUE(results[3].IsNil());
  // Using a destroyed object raises an error that names its type, both when it is the receiver of
  // the call and, as in the last case, when it is an argument.
  EXPECT_THAT(host.ErrorOf("doomed:SetActive(true)"), HasSubstr("destroyed Engine.GameObject"));
  EXPECT_THAT(host.ErrorOf("return doomed_transform.position"), HasSubstr("destroyed Engine.Transform"));
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('Parent').transform:SetParent(doomed_transform)"),
              HasSubstr("destroyed Engine.Transform"));
}

TEST(SceneTest, ComponentsAreFoundByTheirClassTables) {
  ExportsHost host;
  // An inactive child under the root gives the searches below something to find or to leave out.
  host.World().CreateGameObject("Child", &host.Root().GetTransform()).SetActive(false);
  scripting::LuaResults results = host.Run(R"(
    local root = Engine.GameObject.Find("Framework")
    local events = root:GetComponent(Framework.EventComponent)
    local transforms = root:GetComponentsInChildren(Engine.Transform, true)
    return events == Framework.GameEntry.GetComponent(Framework.EventComponent),
           root:GetComponent(Engine.Transform) == root.transform,
           events.gameObject == root, events.name, events.transform == root.transform,
           root:GetComponents(Framework.FrameworkComponent).Count,
           transforms.Count, root:GetComponentsInChildren(Engine.Transform).Count,
           root.transform:GetComponentInParent(Framework.BaseComponent).GameSpeed
  )");
  EXPECT_TRUE(results[0].ToBoolean());
  EXPECT_TRUE(results[1].ToBoolean());
  EXPECT_TRUE(results[2].ToBoolean());
  // A component answers to the name of the object it sits on.
  EXPECT_EQ(results.As<std::string>(3), "Framework");
  EXPECT_TRUE(results[4].ToBoolean());
  // The expected number is taken from the engine, so adding a component to the host's root doesn't
  // break the test. It also shows that asking for a base type finds the derived ones.
  EXPECT_EQ(results.As<std::size_t>(5), host.Root().GetComponents<framework::FrameworkComponent>().size());
  EXPECT_EQ(results.As<int>(6), 2);  // the inactive child only when asked
  // Without the extra argument the inactive child is left out, and just the root's own transform
  // remains.
  EXPECT_EQ(results.As<int>(7), 1);
  EXPECT_EQ(results.As<double>(8), 1.0);
}

TEST(SceneTest, LookupsRefuseWhatIsNoComponentType) {
  ExportsHost host;
  // Engine.Vector3 is a type but no component, so the message can name what it was given.
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('A'):GetComponent(Engine.Vector3)"),
              HasSubstr("GetComponent needs a component type, got Engine.Vector3"));
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('A'):GetComponent(nil)"), HasSubstr("got nil"));
  // Types are passed as class tables; a type's name as a string is refused.
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('A'):GetComponent('Transform')"), HasSubstr("type expected"));
  // The new object has no children, so index 3 is out of range and raises an error instead of
  // giving nil.
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('A').transform:GetChild(3)"), HasSubstr("child index 3"));
  EXPECT_THAT(host.ErrorOf("Engine.GameObject('A').layer = 40"), HasSubstr("layer"));
}

TEST(SceneTest, NativeRoutineStartedLaterByAScript) {
  ExportsHost host;
  // The routine is made first and started by a separate call, so isStartable can be read in
  // between.
  host.Run(R"(
    counter = Test.Counter()
    routine = Test.Routines.Tick(counter, 3)
    startable_before = routine.isStartable
    handle = Engine.GameObject("Runner"):StartRoutine(routine)
  )");
  scripting::LuaResults started =
      host.Run("return startable_before, routine.isStartable, handle.isRunning, counter.value");
  EXPECT_TRUE(started[0].ToBoolean());
  EXPECT_FALSE(started[1].ToBoolean());
  EXPECT_TRUE(started[2].ToBoolean());
  EXPECT_EQ(started.As<int>(3), 1);  // the first step runs inside the start
  // The start has already counted 1, and two more steps reach 3. Four frames are more than enough,
  // which also shows that the count stays at 3 once the routine has ended.
  for (int frame = 0; frame < 4; ++frame) {
    host.World().Step(0.1f);
  }
  // Starting the finished routine again still returns a handle, but one that isn't running.
  scripting::LuaResults ended = host.Run(R"(
    local again = Engine.GameObject.Find("Runner"):StartRoutine(routine)
    return handle.isRunning, counter.value, again.isRunning
  )");
  EXPECT_FALSE(ended[0].ToBoolean());
  EXPECT_EQ(ended.As<int>(1), 3);
  EXPECT_FALSE(ended[2].ToBoolean());  // a routine starts once
}

TEST(SceneTest, StoppedRoutineStopsCounting) {
  ExportsHost host;
  host.Run(R"(
    counter = Test.Counter()
    runner = Engine.GameObject("Runner")
    handle = runner:StartRoutine(Test.Routines.Tick(counter, 10))
  )");
  host.World().Step(0.1f);
  host.Run("runner:StopRoutine(handle)");
  host.World().Step(0.1f);
  scripting::LuaResults results = host.Run("return counter.value, handle.isRunning");
  // One count comes from the start and one from the first frame. The second frame comes after the
  // stop and adds nothing.
  EXPECT_EQ(results.As<int>(0), 2);
  EXPECT_FALSE(results[1].ToBoolean());
}

}  // namespace
}  // namespace exports_test
