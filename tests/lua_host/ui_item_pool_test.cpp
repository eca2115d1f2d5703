/*
 * Drives the script-side Brem.UIItemPool with small Lua tables and compares the callbacks they
 * log, in order, with the expected text. The fixture boots a scripts-only host and loads Lua
 * globals: notes, item(), template, root and pool. A test runs Lua through Run, which executes the
 * code and then drains notes, so each result covers what was logged since the previous drain,
 * including callbacks from host.Step. Finished only marks an element; the following pool:Update
 * refreshes it once more and then resets it. Pools() shows the framework pool behind the same
 * name, so tests can compare both sides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using test_support::BootFixture;

// The result is dereferenced at once, so the component must already be registered: call this only
// while a fixture's host is up.
framework::ObjectPoolComponent& Pools() {
  return *framework::GameEntry::GetComponent<framework::ObjectPoolComponent>();
}

// item(name, opts) is a script table that notes "<name> <method>" for each
// call; opts.finish_in names the method that sets Finished, opts.co_steps
// how many "OnCo" steps run before the element finishes.
constexpr const char* kItems = R"(
  notes = {}
  function taken() local all = table.concat(notes, ", "); notes = {}; return all end
  function item(name, opts)
    opts = opts or {}
    local t = {name = name, steps = 0}
    for _, method in ipairs({"OnInit", "OnRefresh", "OnReset"}) do
      t[method] = function(self)
        notes[#notes + 1] = name .. " " .. method
        if opts.finish_in == method then self.this.Finished = true end
        if opts[method] then opts[method](self) end
      end
    end
    if opts.co_steps then
      t.OnCo = function(self)
        self.steps = self.steps + 1
        notes[#notes + 1] = name .. " OnCo"
        if self.steps >= opts.co_steps then self.this.Finished = true end
      end
    end
    return t
  end
  template = Engine.GameObject("Template")
  template:AddComponent(Engine.RectTransform)
  template:SetActive(false)
  root = Engine.GameObject("Root")
  root:AddComponent(Engine.RectTransform)
  pool = Brem.UIItemPool("Labels", template, 4)
  pool.Parent = root.transform
  return true)";

// googletest builds a new fixture for each test, so the script globals set by kItems start afresh
// and names such as a or b do not carry over between tests.
class UIItemPoolTest : public testing::Test {
 protected:
  UIItemPoolTest() : host(BootFixture::ScriptsOnly()) {
    host.Step();
    host.Eval<bool>(kItems);
  }
  // CODE must be a run of statements without its own return, because " return true" is appended to
  // it. Notes are taken in a second call, so a test that ignores the result still clears the log
  // for its next check.
  std::string Run(const std::string& code) {
    host.Eval<bool>(code + " return true");
    return host.Eval<std::string>("return taken()");
  }

  BootFixture host;
};

TEST_F(UIItemPoolTest, ItemLifeFollowsItsScriptTable) {
  EXPECT_EQ(Run("a = item('a') pool:ShowItem(a)"), "a OnInit, a OnRefresh");
  EXPECT_TRUE(host.Eval<bool>("return a.this ~= nil and a.this.gameObject.activeSelf"));
  EXPECT_TRUE(host.Eval<bool>("return a.this.transform.parent == root.transform"));
  // The element holds the table's functions in fields of its own. mLuaOnCo stays nil here because
  // item() defines OnCo only when co_steps is given.
  EXPECT_TRUE(host.Eval<bool>("return a.this.mMeta == a and a.this.mLuaOnInit == a.OnInit and "
                              "a.this.mLuaOnRefresh == a.OnRefresh and a.this.mLuaOnReset == a.OnReset and "
                              "a.this.mLuaOnCo == nil"));
  EXPECT_EQ(Run("pool:Update() pool:Update()"), "a OnRefresh, a OnRefresh");
  // Finished is looked at after the refresh, so the last update logs OnRefresh before OnReset. The
  // update after that finds nothing listed and logs nothing.
  EXPECT_EQ(Run("a.this.Finished = true pool:Update()"), "a OnRefresh, a OnReset");
  EXPECT_EQ(Run("pool:Update()"), "");
  // The element is reused for the next table.
  EXPECT_EQ(Run("first = a.this b = item('b') pool:ShowItem(b)"), "b OnInit, b OnRefresh");
  EXPECT_TRUE(host.Eval<bool>("return b.this == first"));
}

// A Finished set inside OnInit does not outlive the show, so the first update only refreshes. One
// set in OnRefresh ends the element at that update.
TEST_F(UIItemPoolTest, FinishedSetEarlyCountsOnlyAfterOnInit) {
  struct Case {
    const char* finish_in;
    const char* shown;
    const char* at_update;
  };
  for (const Case& c : {Case{"OnInit", "x OnInit, x OnRefresh", "x OnRefresh"},
                        Case{"OnRefresh", "x OnInit, x OnRefresh", "x OnRefresh, x OnReset"}}) {
    SCOPED_TRACE(c.finish_in);
    // The OnInit case leaves x on show, so each round first hides what is left and discards that
    // OnReset with taken().
    EXPECT_EQ(Run(std::string("pool:HideAllItem() taken() x = item('x', {finish_in = '") + c.finish_in +
                  "'}) pool:ShowItem(x)"),
              c.shown);
    EXPECT_EQ(Run("pool:Update()"), c.at_update);
  }
}

// The first OnCo step runs inside ShowItem and later ones run with the host's frames, not with
// pool:Update. With co_steps = 3, one step is logged at the show and two during the four frames;
// the third sets Finished, so the remaining frames add nothing. The element is not reset until the
// pool updates.
TEST_F(UIItemPoolTest, OnCoStepsEachFrameUntilFinished) {
  EXPECT_EQ(Run("c = item('c', {co_steps = 3}) pool:ShowItem(c)"), "c OnInit, c OnRefresh, c OnCo");
  host.Step(4);
  EXPECT_EQ(Run(""), "c OnCo, c OnCo");
  EXPECT_EQ(Run("pool:Update()"), "c OnRefresh, c OnReset");
}

TEST_F(UIItemPoolTest, HideAllResetsInListOrderAndDestroySkipsReset) {
  Run("a, b = item('a'), item('b') pool:ShowItem(a) pool:ShowItem(b)");
  EXPECT_EQ(Run("pool:HideAllItem()"), "a OnReset, b OnReset");
  // The notes of this show are drained here, so the empty result below speaks for Destroy alone.
  Run("a, b = item('a'), item('b') pool:ShowItem(a) pool:ShowItem(b) kept = a.this.gameObject");
  EXPECT_EQ(Run("pool:Destroy()"), "");
  // Destroyed objects are checked after a frame has passed. The template belongs to the caller and
  // has to survive the pool.
  host.Step();
  EXPECT_TRUE(host.Eval<bool>("return Engine.IsNull(kept) and not Engine.IsNull(template)"));
  EXPECT_EQ(host.Eval<int>("return pool.mPoolCapacity"), 1);
}

// Update walks from the newest element back, while HideAllItem goes from the oldest forward. Here
// b is shown before a, so a refreshes first. Its counter is 1 after the show and 2 at the update,
// which is when it changes the list under the walk.
TEST_F(UIItemPoolTest, CallbacksMayHideAndShowWhileThePoolWalks) {
  // At the pool's update, a (walked first) hides b and shows c: b is skipped,
  // c waits for the next update.
  EXPECT_EQ(Run("b = item('b') a = item('a', {OnRefresh = function(self) self.seen = (self.seen or 0) + 1 "
                "if self.seen == 2 then pool:HideItem(b.this) pool:ShowItem(item('c')) end end}) "
                "pool:ShowItem(b) pool:ShowItem(a) taken() pool:Update()"),
            "a OnRefresh, b OnReset, c OnInit, c OnRefresh");
  // d's reset empties the pool again and hides an element no longer listed.
  EXPECT_EQ(Run("d = item('d', {OnReset = function() pool:HideAllItem() pool:HideItem(b.this) end}) "
                "pool:ShowItem(d) pool:HideItem(d.this)"),
            "d OnInit, d OnRefresh, d OnReset, a OnReset, c OnReset");
  EXPECT_EQ(Run("pool:Update()"), "");
  EXPECT_EQ(host.Eval<int>("return #taken()"), 0);
}

TEST_F(UIItemPoolTest, PoolWithoutParentLeavesItemsAtTheRoot) {
  Run("bare = Brem.UIItemPool('Bare', template, 2) e = item('e') bare:ShowItem(e)");
  EXPECT_TRUE(host.Eval<bool>("return e.this.transform.parent == nil"));
}

// A failed conversion returns false with both coordinates zero, and the element keeps the position
// (5, 6) it had before.
TEST_F(UIItemPoolTest, ScreenPointFailsWithZeroAndLeavesTheElement) {
  // An edge-on parent plane cannot be hit; an element at the root has no parent rectangle.
  for (const char* setup : {"root.transform.localEulerAngles = Engine.Vector3(0, 90, 0) s = item('s') pool:ShowItem(s)",
                            "bare = Brem.UIItemPool('Bare', template, 2) s = item('s') bare:ShowItem(s)"}) {
    SCOPED_TRACE(setup);
    host.Eval<bool>(std::string(setup) + " s.this.transform.localPosition = Engine.Vector3(5, 6, 0) return true");
    EXPECT_EQ(host.Eval<std::string>("local ok, x, y = s.this:SetScreenPointByWorld(1, 2, 3) "
                                     "local p = s.this.transform.localPosition "
                                     "return tostring(ok) .. ' ' .. x .. ' ' .. y .. ' ' .. p.x .. ' ' .. p.y"),
              "false 0.0 0.0 5.0 6.0");
  }
}

// World z (9) has no influence on the result, and the element's own z goes from 7 to 0, which puts
// it on the parent's plane.
TEST_F(UIItemPoolTest, ScreenPointPlacesTheElementFlatOnItsParent) {
  // Without cameras the parent is read as an overlay: screen point = world x, y.
  EXPECT_EQ(host.Eval<std::string>("s = item('s') pool:ShowItem(s) "
                                   "s.this.transform.localPosition = Engine.Vector3(5, 6, 7) "
                                   "local ok, x, y = s.this:SetScreenPointByWorld(30, 40, 9) "
                                   "local p = s.this.transform.localPosition "
                                   "return tostring(ok) .. ' ' .. x .. ' ' .. y .. ' ' .. p.x .. ' ' .. p.y .. ' ' .. p.z"),
            "true 30.0 40.0 30.0 40.0 0.0");
}

// The replaced methods write their own notes, since they take the place of the logging ones from
// item(). A hide in OnInit must also cancel the rest of the show, so no OnRefresh follows. In the
// OnRefresh case self.shown lets the first refresh pass, and the hide happens at the update.
TEST_F(UIItemPoolTest, CallbacksMayHideTheirOwnElement) {
  // Hidden from inside its own show, its pool update and its own "OnCo" step;
  // the element is then free for the next table.
  struct Case {
    const char* hide;
    const char* after_show;
    const char* after_update;
  };
  for (const Case& c :
       {Case{"h.OnInit = function(self) notes[#notes + 1] = 'h OnInit' pool:HideItem(self.this) end",
             "h OnInit, h OnReset", ""},
        Case{"h.OnRefresh = function(self) notes[#notes + 1] = 'h OnRefresh' "
             "if self.shown then pool:HideItem(self.this) end self.shown = true end",
             "h OnInit, h OnRefresh", "h OnRefresh, h OnReset"},
        Case{"h.OnCo = function(self) notes[#notes + 1] = 'h OnCo' pool:HideItem(self.this) end",
             "h OnInit, h OnRefresh, h OnCo, h OnReset", ""}}) {
    SCOPED_TRACE(c.hide);
    EXPECT_EQ(Run(std::string("h = item('h') ") + c.hide + " pool:ShowItem(h)"), c.after_show);
    EXPECT_EQ(Run("pool:Update()"), c.after_update);
    // Frames run here to show that no sequence of the hidden element is still stepping; a leftover
    // OnCo would log again.
    host.Step(2);
    EXPECT_EQ(Run("pool:Update()"), "");
    EXPECT_EQ(host.Eval<int>("return #pool.mActiveItems"), 0);
    // A full show and hide of another table proves that the early hide left the pool usable.
    EXPECT_EQ(Run("again = item('again') pool:ShowItem(again) pool:HideItem(again.this)"),
              "again OnInit, again OnRefresh, again OnReset");
  }
}

// c sets Finished in its refresh, which makes it sensitive to leftovers of h: if the rest of h's
// show cleared the flag, c would stay on show, and if h's update acted on it, c would be hidden
// too early.
TEST_F(UIItemPoolTest, ElementTakenByAnotherTableInsideItsCallbackServesOnlyThatTable) {
  // h gives its element back and c, shown at once, gets it: what is left of
  // h's show or of h's pool refresh must not step, refresh or hide c.
  struct Case {
    const char* hide_in;
    const char* after_show;  // runs with h.go set
    const char* notes;
  };
  for (const Case& c : {Case{"OnInit", "", "h OnInit, h OnReset, c OnInit, c OnRefresh, c OnCo"},
                        Case{"OnRefresh", "taken() pool:Update()",
                             "h OnRefresh, h OnReset, c OnInit, c OnRefresh, c OnCo"}}) {
    SCOPED_TRACE(c.hide_in);
    // The OnInit case must hand over during the show, so go is true from the start. The OnRefresh
    // case has to get through the show's own refresh first, so go turns true only before
    // pool:Update.
    const std::string go_at_show = *c.after_show == '\0' ? "true" : "false";
    EXPECT_EQ(Run("c = item('c', {finish_in = 'OnRefresh', co_steps = 9}) h = item('h', {" + std::string(c.hide_in) +
                  " = function(self) if self.go then pool:HideItem(self.this) pool:ShowItem(c) end end}) "
                  "h.go = " + go_at_show + " pool:ShowItem(h) h.go = true " + c.after_show),
              c.notes);
    // mActiveItems counts from 0, unlike the Lua table notes. One entry means h's listing is gone
    // and c is listed once.
    EXPECT_TRUE(host.Eval<bool>("return #pool.mActiveItems == 1 and pool.mActiveItems[0] == c.this and c.this.Finished"));
    host.Step();
    // Although co_steps is 9, c logs no second OnCo in this frame, because Finished has already
    // ended its sequence.
    EXPECT_EQ(Run(""), "");
    EXPECT_EQ(Run("pool:Update()"), "c OnRefresh, c OnReset");
  }
}

TEST_F(UIItemPoolTest, ReusedElementStopsEverySequenceOnIt) {
  // The component goes on the template before the first show, so that the element made from it has
  // a CanvasGroup to fade.
  host.Eval<bool>("template:AddComponent(Engine.CanvasGroup) return true");
  Run("a = item('a') pool:ShowItem(a) element = a.this "
      "pool:HideItem(element)");
  // A script that wakes the pooled element and starts a fade on it.
  Run("element.gameObject:SetActive(true) fade = element.gameObject:StartRoutine(Brem.UIExtension.FadeToAlpha("
      "element.gameObject:GetComponent(Engine.CanvasGroup), 0, 10))");
  EXPECT_TRUE(host.Eval<bool>("return fade.isRunning"));
  Run("b = item('b') pool:ShowItem(b)");
  // The fade was started by a script and not by the pool, yet handing the element to b must stop
  // it, or it would go on changing b's alpha.
  EXPECT_TRUE(host.Eval<bool>("return b.this == element and not fade.isRunning"));
}

// Both lists must drop the dead element: the active list keeps only b, and the framework pool
// counts one object, which is in use.
TEST_F(UIItemPoolTest, ElementDestroyedElsewhereLeavesTheListAndThePool) {
  Run("a, b = item('a'), item('b') pool:ShowItem(a) pool:ShowItem(b) Engine.Object.Destroy(a.this.gameObject)");
  host.Step();
  EXPECT_EQ(Run("pool:Update()"), "b OnRefresh");
  EXPECT_TRUE(host.Eval<bool>("return #pool.mActiveItems == 1 and pool.mActiveItems[0] == b.this"));
  const framework::ObjectPool* labels = Pools().GetObjectPool("Labels");
  // ASSERT ends the test here, since the lines below dereference the pointer.
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->Count(), 1u);
  EXPECT_EQ(labels->UsedCount(), 1u);
}

// mItemPool reads as the pool's name while the framework pool exists and as nil once it is gone.
// ShowItem then raises an error that mentions "destroyed", but elements already shown can still be
// refreshed and reset.
TEST_F(UIItemPoolTest, PoolWhoseFrameworkPoolIsGoneRefusesClearly) {
  Run("a = item('a') pool:ShowItem(a)");
  EXPECT_EQ(host.Eval<std::string>("return pool.mItemPool"), "Labels");
  EXPECT_TRUE(host.Eval<bool>("return Brem.UIItemObject.Create(a.this).Target == a.this"));
  EXPECT_TRUE(Pools().DestroyObjectPool("Labels"));
  EXPECT_EQ(host.Eval<std::string>("local ok, err = pcall(function() pool:ShowItem(item('z')) end) "
                                   "return tostring(ok) .. ' ' .. tostring(err):match('destroyed') "),
            "false destroyed");
  // Taking back, updating and destroying touch nothing that is gone.
  EXPECT_EQ(Run("pool:Update() pool:HideAllItem() pool:Destroy()"), "a OnRefresh, a OnReset");
  EXPECT_TRUE(host.Eval<bool>("return pool.mItemPool == nil"));
}

// A pool recognised by address or by name alone would be confused with its successor. The script
// pool must treat its own as gone: it registers nothing in the new one, and its Destroy leaves the
// new one in place.
TEST_F(UIItemPoolTest, PoolGoneAndItsNameTakenAgainLeavesTheNewPoolAlone) {
  // The new framework pool is likely to sit where the old one was.
  Run("a = item('a') pool:ShowItem(a)");
  ASSERT_TRUE(Pools().DestroyObjectPool("Labels"));
  framework::ObjectPool& again = Pools().CreateSingleSpawnObjectPool("Labels", 4);
  EXPECT_TRUE(host.Eval<bool>("return pool.mItemPool == nil"));
  EXPECT_FALSE(host.Eval<bool>("return pcall(function() pool:ShowItem(item('z')) end)"));
  EXPECT_EQ(again.Count(), 0u);
  Run("pool:Destroy()");
  EXPECT_EQ(Pools().GetObjectPool("Labels"), &again);
}

TEST_F(UIItemPoolTest, NonTableUserDataRaises) {
  EXPECT_FALSE(host.Eval<bool>("return pcall(function() pool:ShowItem(42) end)"));
}

TEST_F(UIItemPoolTest, PooledObjectNotWrappingAnItemRaises) {
  // Someone else's object under the pool's name, through the framework.
  Pools().GetObjectPool("Labels")->Register(std::make_unique<framework::ObjectBase>("UIItem", 7), false);
  // The error text shows that ShowItem picked up the registered object and checked what it wraps,
  // instead of making a new element.
  EXPECT_EQ(host.Eval<std::string>("local ok, err = pcall(function() pool:ShowItem(item('f')) end) "
                                   "return tostring(ok) .. ' ' .. tostring(err:match('not a UIItem'))"),
            "false not a UIItem");
  EXPECT_EQ(host.Eval<int>("return #pool.mActiveItems"), 0);
  // The foreign object is given back, not left spawned.
  EXPECT_EQ(Pools().GetObjectPool("Labels")->UsedCount(), 0u);
}

// Destroy runs while HideAllItem is still at a. b is nevertheless reset by the outer walk, though
// Destroy by itself resets nothing, and both objects as well as the framework pool are gone
// afterwards.
TEST_F(UIItemPoolTest, DestroyFromACallbackOfHideAllLeavesNoElementBehind) {
  Run("a = item('a', {OnReset = function() pool:Destroy() end}) b = item('b') "
      "pool:ShowItem(a) pool:ShowItem(b) ka, kb = a.this.gameObject, b.this.gameObject");
  EXPECT_EQ(Run("pool:HideAllItem()"), "a OnReset, b OnReset");
  host.Step();
  EXPECT_TRUE(host.Eval<bool>("return Engine.IsNull(ka) and Engine.IsNull(kb)"));
  EXPECT_FALSE(Pools().HasObjectPool("Labels"));
}

TEST_F(UIItemPoolTest, BinderLooksUpChildrenFromItselfOrTheGivenTransform) {
  host.Eval<bool>("holder = Engine.GameObject('Holder') leaf = Engine.GameObject('Leaf') "
                  "leaf.transform:SetParent(holder.transform) binder = holder:AddComponent(Brem.UIBinder) return true");
  EXPECT_TRUE(host.Eval<bool>("return binder:GetComponent(Engine.GameObject, 'Leaf') == leaf"));
  // An empty path means the starting transform itself, here the leaf passed as third argument
  // instead of the binder's own.
  EXPECT_TRUE(host.Eval<bool>("return binder:GetComponent(Engine.Transform, '', leaf.transform) == leaf.transform"));
  EXPECT_TRUE(host.Eval<bool>("return binder:GetComponent(Engine.GameObject, 'Missing') == nil"));
}

}  // namespace
}  // namespace brem_test
