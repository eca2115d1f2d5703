/*
 * Shows entities from Lua, either with a table of script methods or through a CEntity handle, and
 * checks ids, groups, load order and the order of the callbacks. The Lua helpers in kScripts are
 * loaded before each test; script methods append to a shared list of notes, and taken() returns
 * that list and empties it, so each check sees only what happened since the one before. A request
 * gives its id at once, but a fresh instance loads later, so tests step the world until it is
 * there. An instance from the pool completes its show inside the request, which several tests rely
 * on by not stepping at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/engine/transform.hpp"
#include "tests/lua_host/entity_host.hpp"

namespace brem_test {
namespace {

// notes and taken() as in the other script tests; entity(name) is a script
// entity's table noting "<name> <method>[ visible|hidden]" for each method.
constexpr const char* kScripts = R"(
  notes = {}
  function note(text) notes[#notes + 1] = text end
  function taken() local all = table.concat(notes, ", "); notes = {}; return all end
  prefab = "Assets/BundleResources/Prefabs/Plain.prefab"
  function entity(name)
    local t = {name = name}
    for _, method in ipairs({"OnShow", "AfterShow", "OnHide", "OnAttached", "OnDetached", "OnAttachTo",
                             "OnDetachFrom", "OnRecycle"}) do
      t[method] = function(self, logic)
        local seen = self._c.Visible and " visible" or " hidden"
        if method == "OnShow" and logic ~= self._c then seen = " wrong logic" end
        note(name .. " " .. method .. seen)
      end
    end
    return t
  end
  function config(asset, group, priority)
    local c = Brem.CEntity.Config()
    c.Asset = asset
    c.Group = group or ""
    c.Priority = priority or 0
    return c
  end)";

class ScriptEntitiesTest : public testing::Test {
 protected:
  ScriptEntitiesTest() { world.Run(kScripts); }
  // The id must belong to an entity that has finished loading, so callers wait with StepUntil
  // first.
  framework::EntityLogic& Shown(int id) const {
    framework::EntityLogic* entity = EntityHost::Entities().GetEntity(id);
    EXPECT_NE(entity, nullptr) << "entity " << id << " is not shown";
    return *entity;
  }

  // Must stay declared before host, which is a reference into it: members are built in the order
  // of their declaration.
  EntityHost world;
  test_support::BootFixture& host = world.host;
};

// Tables and handles draw from one counter, which is lowered before it is used: it starts at 0,
// the first id is -1, and afterwards it holds the last id given. Ids are handed out at the
// request, so the world need not be stepped.
TEST_F(ScriptEntitiesTest, IdsCountDownAcrossFormsAndLogicTypes) {
  world.Run(R"(
    ids = {}
    ids[1] = Brem.EntityExtension.ShowEntity(prefab, entity("a"))
    ids[2] = Brem.CEntity(config("Plain")):GetID()
    ids[3] = Brem.EntityExtension.ShowEntity(prefab, "Monster", 5, entity("b"))
    ids[4] = Brem.EntityExtension.ShowEntity(Brem.LuaEntityLogic, "Plain", entity("c"))
    ids[5] = Brem.CEntity(config("Plain", "Monster", 7)):GetID())");
  EXPECT_EQ(host.Eval<std::string>("return table.concat(ids, ' ')"), "-1 -2 -3 -4 -5");
  EXPECT_EQ(host.Eval<int>("return Brem.EntityExtension.s_SerialId"), -5);
  // The last id is the last: no wrap into ids other code uses.
  Brem::EntityExtension::s_SerialId = std::numeric_limits<std::int32_t>::min();
  // pcall turns the raised error into false. The counter still at its minimum afterwards shows
  // that the refused request did not move it.
  EXPECT_FALSE(host.Eval<bool>("return pcall(Brem.EntityExtension.ShowEntity, prefab, entity('z'))"));
  EXPECT_EQ(Brem::EntityExtension::s_SerialId, std::numeric_limits<std::int32_t>::min());
}

// The type of an argument decides its meaning: after the asset, a string is a group and a number
// is a priority. A group left out or empty falls back to "LuaEntity". The short name "Plain" grows
// into the full prefab path, which the forms starting with prefab pass themselves.
TEST_F(ScriptEntitiesTest, FormsPickGroupAndAssetPath) {
  struct Case {
    const char* show;  // Lua giving the id
    const char* group;
    const char* asset;
  };
  // The cases keep pointers into this string, so it must outlive them and stay unchanged.
  const std::string full = "Assets/BundleResources/Prefabs/Plain.prefab";
  const Case cases[] = {
      {"Brem.EntityExtension.ShowEntity(prefab, entity('x'))", "LuaEntity", full.c_str()},
      {"Brem.EntityExtension.ShowEntity(prefab, 'Monster', entity('x'))", "Monster", full.c_str()},
      {"Brem.EntityExtension.ShowEntity(prefab, 3, entity('x'))", "LuaEntity", full.c_str()},
      {"Brem.EntityExtension.ShowEntity(Brem.LuaEntityLogic, 'Plain', 'Monster', 2, entity('x'))", "Monster",
       full.c_str()},
      {"Brem.CEntity(config('Plain')):GetID()", "LuaEntity", full.c_str()},
      {"Brem.CEntity(config('Plain', 'Monster', 5)):GetID()", "Monster", full.c_str()},
      {"Brem.CEntity(config('Plain', '', 5)):GetID()", "LuaEntity", full.c_str()},
      {"Brem.CEntity(config('Plain', 'Monster')):GetID()", "Monster", full.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show);
    const int id = host.Eval<int>(std::string("return ") + c.show);
    // The id exists from the request on, but group and asset can be read from the entity only
    // after it has loaded.
    ASSERT_TRUE(world.StepUntil([id] { return EntityHost::Entities().HasEntity(id); }));
    EXPECT_EQ(Shown(id).EntityGroupName(), c.group);
    EXPECT_EQ(Shown(id).EntityAssetName(), c.asset);
  }
  // The handle answers from its config, so there is no need to wait for the load here.
  EXPECT_EQ(host.Eval<std::string>("local e = Brem.CEntity(config('Plain', 'Monster', 5)) "
                                   "return e:GetGroup() .. ' ' .. e:GetPriority()"),
            "Monster 5");
}

TEST_F(ScriptEntitiesTest, ShowsRequestedTogetherLoadByPriority) {
  // Each form's priority, default or given, reaches the loading: higher
  // first, ties in request order.
  world.Run(R"(
    function shown(name) local t = entity(name) t.AfterShow = nil return t end
    function handle(name, group, priority)
      local c = config('Plain', group, priority)
      c.OnCreate = function() note(name .. ' OnCreate') end
      return Brem.CEntity(c)
    end
    Brem.EntityExtension.ShowEntity(prefab, 99, shown('p99'))
    handle('h0')
    Brem.EntityExtension.ShowEntity(prefab, shown('p100'))
    Brem.EntityExtension.ShowEntity(Brem.LuaEntityLogic, 'Plain', shown('chosen0'))
    handle('h5', 'Monster', 5)
    Brem.EntityExtension.ShowEntity(prefab, 'Monster', shown('group100'))
    Brem.EntityExtension.ShowEntity(Brem.LuaEntityLogic, 'Plain', 7, shown('chosen7'))
    Brem.EntityExtension.ShowEntity(prefab, 'Monster', 101, shown('p101')))");
  // Each request leaves one note, because shown() removes AfterShow and the handles note only
  // OnCreate. The eight notes are therefore the order in which the shows completed.
  ASSERT_TRUE(world.StepUntil([] { return EntityHost::Entities().GetAllLoadedEntities().size() == 8; }));
  // The priorities read 101, 100, 100, 99, 7, 5, 0, 0. Forms that start with a prefab path default
  // to 100, while handles and forms that name a logic type default to 0. The ties p100 before
  // group100 and h0 before chosen0 keep the order of the requests.
  EXPECT_EQ(host.Eval<std::string>("return taken()"),
            "p101 OnShow hidden, p100 OnShow hidden, group100 OnShow hidden, p99 OnShow hidden, "
            "chosen7 OnShow hidden, h5 OnCreate, h0 OnCreate, chosen0 OnShow hidden");
}

// A number, a text, nil and even a config object are refused in place of the table. The counter
// still at 0 shows that the check comes before an id is taken.
TEST_F(ScriptEntitiesTest, ScriptEntityNeedsItsTable) {
  for (const char* userdata : {"5", "'text'", "nil", "Brem.CEntity.Config()"}) {
    SCOPED_TRACE(userdata);
    EXPECT_FALSE(host.Eval<bool>(std::string("return pcall(Brem.EntityExtension.ShowEntity, prefab, ") +
                                 userdata + ")"));
  }
  EXPECT_EQ(Brem::EntityExtension::s_SerialId, 0);
}

// Follows one instance through a show, a hide and a second show from the pool. The suffix of each
// note fixes the moment of the call: OnShow runs before the entity is visible, AfterShow once it
// is, and OnHide and OnRecycle when it is hidden again.
TEST_F(ScriptEntitiesTest, ScriptMethodsFollowTheFrameworksNotifications) {
  world.Run("t = entity('a') id = Brem.EntityExtension.ShowEntity(prefab, t)");
  // The show fills in _c before it calls OnShow, whose noting function already reads self._c, so a
  // value there is the sign that the show has begun.
  ASSERT_TRUE(world.StepUntil("t._c ~= nil"));
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "a OnShow hidden, a AfterShow visible");
  EXPECT_TRUE(host.Eval<bool>("return t._c.mMeta == t and t._c.mLuaOnShow == t.OnShow and t._c.Id == id"));
  // The cache stays from the show: a method replaced later is not called.
  world.Run("t.OnRecycle = function() note('replaced') end  t.OnHide = nil");
  EntityHost::Entities().HideEntity(host.Eval<int>("return id"));
  // OnHide is still noted although the table no longer has it, and "replaced" does not appear.
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "a OnHide hidden, a OnRecycle hidden");
  // A pooled instance reads the table again at its next show.
  world.Run("u = entity('b') u.OnRecycle = nil second = Brem.EntityExtension.ShowEntity(prefab, u)");
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "b OnShow hidden, b AfterShow visible");
  // Equal _c values prove that the same instance was used again. The nil shows that the first
  // table's OnRecycle was not carried over to the second.
  EXPECT_TRUE(host.Eval<bool>("return u._c == t._c and u._c.mLuaOnRecycle == nil"));
}

// The error raised in OnShow is caught and logged around that one call, so AfterShow still runs.
TEST_F(ScriptEntitiesTest, AScriptErrorIsLoggedAndTheShowCompletes) {
  world.Run(R"(
    t = entity('a')
    t.OnShow = function() error('broken show') end
    id = Brem.EntityExtension.ShowEntity(prefab, t))");
  ASSERT_TRUE(world.StepUntil("t._c ~= nil"));
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "a AfterShow visible");
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "broken show"));
}

// The logic type for handles gets a plain table here. The request itself still returns an id, and
// the refusal arrives later as a failure event and an error in the log.
TEST_F(ScriptEntitiesTest, HandleLogicRefusesOtherUserData) {
  world.Run(R"(
    Brem.LuaCallStatic.AddEvent(Framework.ShowEntitySuccessEventArgs.EventId, function(sender, e)
      note("shown " .. e.EntityId) end)
    Brem.LuaCallStatic.AddEvent(Framework.ShowEntityFailureEventArgs.EventId, function(sender, e)
      note("failed " .. e.EntityId .. ": " .. e.ErrorMessage) end)
    id = Brem.EntityExtension.ShowEntity(Brem.CEntityLogic, 'Plain', {}))");
  // Waiting for a note of either kind lets an unexpected success show up as a wrong text below and
  // not as a timeout.
  ASSERT_TRUE(world.StepUntil("#notes > 0"));
  EXPECT_EQ(host.Eval<std::string>("return taken()"),
            "failed -1: CEntityLogic: the user data is not a CEntity");
  EXPECT_TRUE(host.Log().Contains(framework::LogLevel::Error, "the user data is not a CEntity"));
  EXPECT_FALSE(EntityHost::Entities().HasEntity(host.Eval<int>("return id")));
  // The instance went back to its pool: a handle of the same asset gets it
  // inside its show.
  world.Run("e = Brem.CEntity(config('Plain'))");
  EXPECT_TRUE(host.Eval<bool>("return e:IsLoaded() and e:IsActive()"));
}

TEST_F(ScriptEntitiesTest, AttachAndDetachReachBothTables) {
  world.Run(R"(
    parent = entity('parent') child = entity('child')
    pid = Brem.EntityExtension.ShowEntity(prefab, parent)
    cid = Brem.EntityExtension.ShowEntity(prefab, child))");
  ASSERT_TRUE(world.StepUntil("parent._c ~= nil and child._c ~= nil"));
  // Throws away the notes of both shows, so the next check holds the attach alone.
  host.Eval<std::string>("return taken()");
  const int parent = host.Eval<int>("return pid");
  const int child = host.Eval<int>("return cid");
  EntityHost::Entities().AttachEntity(child, parent, "Hand");
  // The child is told first and the parent second, on attaching as well as on detaching, and both
  // stay visible throughout.
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "child OnAttachTo visible, parent OnAttached visible");
  EntityHost::Entities().DetachEntity(child);
  EXPECT_EQ(host.Eval<std::string>("return taken()"),
            "child OnDetachFrom visible, parent OnDetached visible");
}

TEST_F(ScriptEntitiesTest, HandleStoresTransformUntilShown) {
  // OnCreate reads the global e, which is assigned only when Brem.CEntity returns. That works
  // because a fresh instance loads later; one from the pool would run the callback inside the
  // constructor, with e still nil.
  world.Run(R"(
    c = config("Plain")
    c.OnCreate = function() note("created at " .. string.format("%g", e:GetPosition(false).y)) end
    e = Brem.CEntity(c)
    before = e:GetName() .. " " .. tostring(e:IsLoaded()) .. " " .. string.format("%g", e:GetPosition(true).x)
    e:SetPosition(Engine.Vector3(1, 2, 3), true)
    e:SetEuler(Engine.Vector3(0, 90, 0), true)
    e:SetScale(Engine.Vector3(2, 2, 2))
    e:SetName("ignored"))");
  EXPECT_EQ(host.Eval<std::string>("return before"), "Plain false 0");
  ASSERT_TRUE(world.StepUntil("e:IsLoaded()"));
  // The y of 2 shows that the stored position is already applied when OnCreate runs.
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "created at 2");
  const engine::Transform& transform = Shown(host.Eval<int>("return e:GetID()")).GetTransform();
  EXPECT_EQ(transform.LocalPosition(), engine::Vector3(1, 2, 3));
  EXPECT_NEAR(transform.LocalEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(transform.LocalScale(), engine::Vector3(2, 2, 2));
  // The SetName made before the load leaves no trace: the name is still that of the asset.
  EXPECT_EQ(host.Eval<std::string>("return e:GetName()"), "Plain");
  EXPECT_TRUE(host.Eval<bool>("return e.mUnit.Handle == e and e:IsActive()"));
}

TEST_F(ScriptEntitiesTest, PooledInstanceCompletesTheShowInsideTheRequest) {
  world.Run("first = Brem.CEntity(config('Plain'))");
  ASSERT_TRUE(world.StepUntil("first:IsLoaded()"));
  // Destroying the first handle puts its instance into the pool, and the second handle takes it
  // from there. The checks follow without a step, so OnCreate must have run before the constructor
  // returned.
  world.Run(R"(
    first:Destroy()
    c = config("Plain")
    c.OnCreate = function() note("created") end
    second = Brem.CEntity(c))");
  EXPECT_EQ(host.Eval<std::string>("return taken()"), "created");
  EXPECT_TRUE(host.Eval<bool>("return second:IsLoaded() and second.mUnit.Id == second:GetID()"));
}

TEST_F(ScriptEntitiesTest, DestroyRunsOnceAndCancelsALoadingShow) {
  world.Run(
      "loading = Brem.CEntity(config('Plain')) id = loading:GetID() loading:Destroy() loading:Destroy()");
  const int id = host.Eval<int>("return id");
  // Destroying a handle that is still loading withdraws its request at once. The steps after this
  // give a load already under way time to finish, and even then the entity must not appear.
  EXPECT_FALSE(EntityHost::Entities().IsLoadingEntity(id));
  host.Step(5);
  EXPECT_FALSE(EntityHost::Entities().HasEntity(id));
  EXPECT_FALSE(host.Eval<bool>("return loading:IsLoaded()"));
  // A shown one is hidden; destroying it again asks the manager nothing.
  world.Run("shown = Brem.CEntity(config('Plain'))");
  ASSERT_TRUE(world.StepUntil("shown:IsLoaded()"));
  world.Run("shown:Destroy() shown:Destroy()");
  EXPECT_FALSE(host.Eval<bool>("return shown:IsLoaded()"));
  // The log is not cleared in this test, so the count covers both double destroys.
  EXPECT_EQ(host.Log().Count(framework::LogLevel::Error), 0u);
}

// Two handles hold one config. Destroying a empties only its own reference, so b must still read
// its group, and the next Config() must be a different object; had a's release put the shared one
// back for reuse, it could come out here as new.
TEST_F(ScriptEntitiesTest, SharedConfigIsNotRecycledUnderItsOtherOwner) {
  world.Run(R"(
    shared = config("Plain", "Monster", 4)
    a = Brem.CEntity(shared) b = Brem.CEntity(shared)
    a:Destroy()
    again = Brem.CEntity.Config())");
  EXPECT_TRUE(
      host.Eval<bool>("return shared.Asset == 'Plain' and b:GetGroup() == 'Monster' and again ~= shared"));
  EXPECT_TRUE(host.Eval<bool>("return a.mCfg == nil and a:GetGroup() == ''"));
}

// The two failures come at different times: an unknown group raises in the request, while a
// missing asset gives a handle that simply stays unloaded.
TEST_F(ScriptEntitiesTest, UnknownGroupRaisesAndTheHandleNeverLoads) {
  EXPECT_FALSE(host.Eval<bool>("return pcall(Brem.CEntity, config('Plain', 'Nowhere'))"));
  world.Run("missing = Brem.CEntity(config('Missing'))");
  host.Step(5);
  EXPECT_FALSE(host.Eval<bool>("return missing:IsLoaded()"));
}

}  // namespace
}  // namespace brem_test
