/*
 * Drives UI forms whose behaviour is written in Lua through opening, covering, hiding, fading and
 * closing. The fixture writes small form templates and installs Lua classes whose methods append a
 * line to a shared list of notes. Tests open forms from Lua, step the host by chosen frame times
 * so that templates load and fades advance, then take the notes and compare them with the expected
 * order of calls. Reading the notes empties them, so each check sees only what happened since the
 * last one. Other checks read canvas order, alpha, layers and log records directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/ui_component.hpp"
#include "tests/support/boot_fixture.hpp"

namespace brem_test {
namespace {

using framework::LogLevel;
using test_support::BootFixture;

// A form whose canvas is authored at 5 with a child canvas at 7.
// LOGIC: the template names its form logic (else the UI manager adds it).
std::string FormTemplate(const std::string& name, bool logic = false) {
  // Begins with a comma because it is placed after the canvas in the component list. It binds the
  // object Leaf, the object Child and Child's canvas, in that order.
  const std::string named_logic =
      logic
          ? R"(, {"type": "Brem.LuaUIFormLogic", "properties": {"BindComponents": [{"ref": "Child/Leaf"}, {"ref": "Child"}, {"ref": "Child", "component": "Engine.Canvas"}], "ArrayUINames": ["Title", "Ok"]}})"
          : "";
  // Leaf is inactive, so the tests that reach it also show that child lookup and layer changes
  // include inactive objects.
  return R"({"version": 1, "root": {"name": ")" + name + R"(", "components": [
      {"type": "Engine.RectTransform"}, {"type": "Engine.Canvas", "properties": {"sortingOrder": 5}})" +
         named_logic + R"(],
    "children": [{"name": "Child", "components": [
      {"type": "Engine.RectTransform"}, {"type": "Engine.Canvas", "properties": {"sortingOrder": 7}}],
      "children": [{"name": "Leaf", "active": false, "components": [{"type": "Engine.RectTransform"}]}]}]}})";
}

// Every form method notes "<form> <method> <arguments>" in `notes`, except
// CUpdate, which counts in `updates`. MakeClass(name, true) gives a class
// with "New" (one instance per form object), MakeClass(name) a class that is
// its own instance.
constexpr const char* kClasses = R"(
  notes, updates = {}, {}
  function note(text) notes[#notes + 1] = text end
  function taken() local all = table.concat(notes, ", "); notes = {}; return all end
  local names = {"CInit", "CPreOpen", "CClose", "CPause", "CResume", "CCover", "CReveal", "CRefocus",
                 "CDepthChanged", "OnOpenFadeDone"}
  function MakeClass(name, with_new)
    local methods = {}
    for _, method in ipairs(names) do
      methods[method] = function(self, ...)
        local parts = {name, method}
        for i = 1, select("#", ...) do parts[#parts + 1] = tostring(select(i, ...)) end
        note(table.concat(parts, " "))
      end
    end
    methods.CUpdate = function(self) updates[name] = (updates[name] or 0) + 1 end
    if not with_new then return methods end
    return {New = function(controller)
      local instance = setmetatable({}, {__index = methods})
      instance.madeFor = controller
      return instance
    end}
  end
  UIClass = {Shop = MakeClass("Shop", true), Bag = MakeClass("Bag", true), Low = MakeClass("Low", true)}
  UI = Framework.GameEntry.GetComponent(Framework.UIComponent)
  function form(serial) return UI:GetUIForm(serial) end
  return true)";

// Gives each test a new host with the two groups Low and Main, a template for every form name used
// here and the noting classes. Ghost and Broken have templates but no class, which the test of
// missing classes relies on.
class LuaForms : public testing::Test {
 protected:
  LuaForms()
      : host(BootFixture::ScriptsOnly(
            true, R"({"ui": {"groups": [{"name": "Low", "depth": 1}, {"name": "Main", "depth": 2}]}})")) {
    for (const char* name : {"Shop", "Bag", "Low", "Ghost", "Broken"}) {
      // Only Bag's template names its form logic; the other forms get theirs when they are opened.
      host.Write(std::string("UI/") + name + ".prefab", FormTemplate(name, std::string(name) == "Bag"));
    }
    host.Step();
    host.Eval<bool>(kClasses);
  }
  // Opens in the Lua way and lets the template load; the serial id.
  int Open(const std::string& name, const std::string& group = "Main", const std::string& userdata = "nil") {
    // `userdata` is pasted in as Lua source, so a string needs its own quotes, as in "'gift'".
    const int serial = host.Eval<int>("return Brem.UIExtension.Open('UI/" + name + ".prefab', '" + group + "', " +
                                      userdata + ")");
    // A frame of zero length lets the template load without moving any fade forward. It still
    // counts as an update of the form.
    host.Step(1, 0.0f);
    return serial;
  }
  // Takes the notes and empties the list. Called for no result, it drops what earlier steps noted.
  std::string Notes() { return host.Eval<std::string>("return taken()"); }
  // Gives the orders of the form's canvas and of its child canvas as "root/child"; the authored
  // pair is "5/7".
  std::string Orders(int serial) {
    return host.Eval<std::string>("local f = form(" + std::to_string(serial) +
                                  ") return f.Canvas.sortingOrder .. '/' .. "
                                  "f:GetComponent(Engine.Canvas, 'Child').sortingOrder");
  }
  // The level and the whole message must match, so text added around the message would make this
  // false.
  bool Logged(LogLevel level, const std::string& line) {
    for (const auto& record : host.Log().Records()) {
      if (record.level == level && record.message == line) {
        return true;
      }
    }
    return false;
  }

  BootFixture host;
};

// The order adds up as group depth times 10000, place in the group times 100 and the authored
// number. Shop is third in Main, so its canvas gets 2 * 10000 + 3 * 100 + 5 = 20305 and its child
// 20307. The form in group Low is first there and gets 10105.
TEST_F(LuaForms, DrawingOrderComesFromGroupDepthPlaceAndAuthoredNumbers) {
  Open("Bag");
  Open("Low");
  const int low = Open("Low", "Low");
  const int shop = Open("Shop");
  EXPECT_EQ(Orders(shop), "20305/20307");  // group 2, third in its group
  EXPECT_EQ(Orders(low), "10105/10107");
  EXPECT_EQ(host.Eval<int>("return form(" + std::to_string(shop) + ").OriginalDepth"), 5);
  EXPECT_EQ(host.Eval<int>("return form(" + std::to_string(shop) + ").Depth"), 20305);
  const auto* group = framework::GameEntry::GetComponent<framework::UIComponent>()->GetUIGroup("Main");
  EXPECT_EQ(host.Eval<int>("return form(" + std::to_string(shop) + ").transform.parent:GetComponent(Engine.Canvas).sortingOrder"), 20000);
  EXPECT_EQ(group->UIFormCount(), 3u);
  // A refresh that leaves Shop where it is changes nothing and still tells it.
  Notes();
  // An order of 8 is one the form would not assign by itself, so any rewrite during the refresh
  // would show.
  host.Eval<bool>("form(" + std::to_string(shop) + "):GetComponent(Engine.Canvas, 'Child').sortingOrder = 8 return true");
  host.Eval<bool>("UI:SetUIGroupDepth('Main', 2) UI:RefocusUIForm(form(" + std::to_string(shop) + ")) return true");
  EXPECT_EQ(Orders(shop), "20305/8");
  // Puts back the assigned order so that the close below starts from the state the form left.
  host.Eval<bool>("form(" + std::to_string(shop) + "):GetComponent(Engine.Canvas, 'Child').sortingOrder = 20307 return true");
  // Closing gives both canvases their authored numbers back, also while soft-hidden.
  host.Eval<bool>("local f = form(" + std::to_string(shop) + ") shop = f f:SetVisible(false) f:Close(true) return true");
  // The form is read through the Lua global `shop`, which was stored before the close.
  EXPECT_EQ(host.Eval<std::string>("return shop.Canvas.sortingOrder .. '/' .. "
                                   "shop:GetComponent(Engine.Canvas, 'Child').sortingOrder"),
            "5/7");
  // Closing also ends the soft hide, so the form is visible again for its next use.
  EXPECT_TRUE(host.Eval<bool>("return shop:IsVisible()"));
}

TEST_F(LuaForms, InitRunsBeforeTheOpenArgumentsTheHiddenAlphaAndTheStopOfSequences) {
  // The instance made here only serves to reach the method table, which all instances of the class
  // share through their metatable. Changes to that table therefore reach the instance made for the
  // form opened later.
  host.Eval<bool>(R"(
    local methods = getmetatable(UIClass.Shop.New()).__index
    methods.CInit = function(self, ...)
      note("init " .. select("#", ...) .. " " .. tostring(self.Controller.LastOnOpenArgs))
      local group = self.Controller:GetComponent(Engine.CanvasGroup, "")
      group.alpha = 0.5
      self.Controller:StartRoutine(Brem.UIExtension.FadeToAlpha(group, 1, 1, function() note("init fade") end))
    end
    methods.CPreOpen = function(self, ...)
      local group = self.Controller:GetComponent(Engine.CanvasGroup, "")
      note("preopen " .. select("#", ...) .. " " .. tostring(self.Controller.LastOnOpenArgs) .. " " .. group.alpha)
      self.Controller:StartRoutine(Brem.UIExtension.FadeToAlpha(group, 0.4, 0.1, function() note("pre fade") end))
    end
    return true)");
  const int first = Open("Shop", "Main", "'gift'");
  // CInit receives the argument, but LastOnOpenArgs is still nil at that point. By CPreOpen it is
  // set, and the alpha of 0.5 from CInit has been replaced by 0.
  EXPECT_EQ(Notes(), "init 1 nil, preopen 1 gift 0.0, Shop CDepthChanged");
  // These steps add up to 0.5 s, past the 0.1 s fade begun in CPreOpen, so its callback shows that
  // the open did not stop that fade.
  host.Step(10, 0.05f);
  EXPECT_EQ(Notes(), "pre fade");
  host.Eval<bool>("form(" + std::to_string(first) + "):Close(true) return true");
  Notes();
  Open("Shop");  // the pooled instance: no user data at all
  // CInit runs again for a reused form and still finds the 'gift' of the previous open in
  // LastOnOpenArgs. The value becomes nil before CPreOpen.
  EXPECT_EQ(Notes(), "init 0 gift, preopen 0 nil 0.0, Shop CDepthChanged");
}

TEST_F(LuaForms, CloseDuringTheFadeInFadesOutFromWhereItIsAndClosesAfterTheFadeTime) {
  // Replacing CPreOpen starts the fade-in during the open, and also means that CPreOpen leaves no
  // note in the list checked at the end.
  host.Eval<bool>("local m = getmetatable(UIClass.Shop.New()).__index "
                  "function m:CPreOpen() self.Controller:FadeIn(true) end return true");
  const int shop = Open("Shop");
  // The fade lasts 0.3 s, so 0.15 s brings the alpha to one half.
  host.Step(1, 0.15f);
  const std::string alpha = "return form(" + std::to_string(shop) + "):GetComponent(Engine.CanvasGroup, '').alpha";
  EXPECT_NEAR(host.Eval<double>(alpha), 0.5, 1e-4);
  host.Eval<bool>("shop = form(" + std::to_string(shop) + ") shop:Close() return true");
  // The fade-out starts from 0.5; its first step runs at once, with the last frame's 0.15 s.
  EXPECT_NEAR(host.Eval<double>(alpha), 0.25, 1e-4);
  host.Step(1, 0.1f);
  // 0.15 s and 0.1 s make 0.25 s of the 0.3 s fade, so a sixth of the starting 0.5 is left, about
  // 0.083.
  EXPECT_NEAR(host.Eval<double>(alpha), 0.5 * (1.0 - 0.25 / 0.3), 1e-4);
  host.Step(1, 0.1f);  // 0.35 s: at the target, closed after the end of the frame it waits for
  EXPECT_TRUE(host.Eval<bool>("return shop.Available"));
  host.Step(1, 0.1f);
  EXPECT_FALSE(host.Eval<bool>("return shop.Available"));
  EXPECT_DOUBLE_EQ(host.Eval<double>("return shop:GetComponent(Engine.CanvasGroup, '').alpha"), 0.0);
  // Two more seconds would be ample for the interrupted fade-in to end, so the missing
  // OnOpenFadeDone shows that the close stopped it.
  host.Step(20, 0.1f);
  EXPECT_EQ(Notes(), "Shop CInit, Shop CDepthChanged, Shop CClose false");  // no OnOpenFadeDone
}

TEST_F(LuaForms, CloseWithoutFadeClosesInTheCallAndFadeInWithoutFadeIsAtOnce) {
  const int shop = Open("Shop");
  Notes();
  // Everything runs in one Lua chunk with no frame in between, so a CClose noted before 'after'
  // proves that the close finished inside the call. The alpha is stored first, while the form is
  // still open.
  host.Eval<bool>("local f = form(" + std::to_string(shop) + ") f:FadeIn(false) "
                  "alpha = f:GetComponent(Engine.CanvasGroup, '').alpha f:Close(true) note('after') return true");
  EXPECT_EQ(Notes(), "Shop CClose false, after");
  EXPECT_DOUBLE_EQ(host.Eval<double>("return alpha"), 1.0);
  host.Step(30, 0.1f);
  EXPECT_EQ(Notes(), "");  // no OnOpenFadeDone
}

TEST_F(LuaForms, TheFadeInCallsOnOpenFadeDoneOnceItEnds) {
  const int shop = Open("Shop");
  Notes();
  host.Eval<bool>("form(" + std::to_string(shop) + "):FadeIn(true) return true");
  // 0.2 s is short of the 0.3 s fade, and the next two steps reach 0.4 s, past its end.
  host.Step(2, 0.1f);
  EXPECT_EQ(Notes(), "");
  host.Step(2, 0.1f);
  EXPECT_EQ(Notes(), "Shop OnOpenFadeDone");
}

TEST_F(LuaForms, ASoftHiddenFormKeepsEveryNotificationButTheUpdate) {
  const int shop = Open("Shop");
  host.Step(2, 0.1f);
  // The frame that loaded the form counts as well, so one update from Open and two from here make
  // 3.
  EXPECT_EQ(host.Eval<int>("return updates.Shop"), 3);
  host.Eval<bool>("shop = form(" + std::to_string(shop) + ") shop:SetVisible(false) return true");
  EXPECT_FALSE(host.Eval<bool>("return shop:IsVisible()"));
  // The layer is read from an inactive grandchild, so hiding must reach the whole tree and not
  // just the form's root.
  EXPECT_EQ(host.Eval<int>("return shop:GetComponent(Engine.GameObject, 'Child/Leaf').layer"), 8);  // "Hide"
  host.Step(2, 0.1f);
  EXPECT_EQ(host.Eval<int>("return updates.Shop"), 3);
  Notes();
  // The last argument makes the new form pause the forms it covers; that is where Shop's CPause
  // comes from, besides its CCover.
  host.Eval<bool>("UI:OpenUIForm('UI/Bag.prefab', 'Main', 0, true) return true");
  host.Step(1, 0.0f);
  // Serial ids are handed out one after another, so the form opened right after Shop has Shop's id
  // plus one.
  host.Eval<bool>("UI:CloseUIForm(UI:GetUIForm(" + std::to_string(shop + 1) + ")) return true");
  // Covering notes CCover before CPause, and uncovering runs the other way, CResume before
  // CReveal. The hidden form gets all of them.
  EXPECT_EQ(Notes(),
            "Bag CInit, Bag CPreOpen, Bag CDepthChanged, Shop CDepthChanged, Shop CCover, Shop CPause, "
            "Bag CClose false, "
            "Shop CDepthChanged, Shop CResume, Shop CReveal");
  host.Eval<bool>("shop:Close(true) return true");
  EXPECT_EQ(Notes(), "Shop CClose false");
  EXPECT_TRUE(host.Eval<bool>("return shop:IsVisible()"));
  // Shown again for its next open: on the layer "UI".
  EXPECT_EQ(host.Eval<int>("return shop:GetComponent(Engine.GameObject, 'Child/Leaf').layer"), 5);
}

TEST_F(LuaForms, AClassWithoutNewIsTheSharedInstanceOfEveryFormOfItsName) {
  // Without "New" the class table itself serves as the instance, so state kept in `self` is shared
  // by both forms opened below.
  host.Eval<bool>("UIClass.Shop = MakeClass('Shop') return true");
  const int first = Open("Shop");
  const int second = Open("Shop");
  EXPECT_NE(first, second);
  EXPECT_TRUE(host.Eval<bool>("return form(" + std::to_string(first) + ").mLuaTable == UIClass.Shop and form(" +
                              std::to_string(second) + ").mLuaTable == UIClass.Shop"));
  // The shared table has a single Controller field, and the form opened last is the one it names.
  // A method that goes through `self.Controller` reaches that form, even when the call was meant
  // for the first.
  EXPECT_TRUE(host.Eval<bool>("return UIClass.Shop.Controller == form(" + std::to_string(second) + ")"));
  // With "New", each form object has its own instance, made for it.
  const int bag = Open("Bag");
  EXPECT_TRUE(host.Eval<bool>("local f = form(" + std::to_string(bag) + ") return f.mLuaTable.madeFor == f and "
                              "f.mLuaTable.Controller == f"));
}

TEST_F(LuaForms, MissingClassesWarnAtEveryCallAndTheFormStillWorks) {
  // Broken has a class, but its New returns a number, while Ghost has no class at all. The two
  // cases log different warnings.
  host.Eval<bool>("UIClass.Broken = {New = function() return 42 end} return true");
  const int ghost = Open("Ghost");
  const int broken = Open("Broken");
  ASSERT_TRUE(host.Eval<bool>("return UI:HasUIForm(" + std::to_string(ghost) + ")"));
  EXPECT_TRUE(Logged(LogLevel::Warning, "Import UI Lua Script failed: Ghost"));
  EXPECT_TRUE(Logged(LogLevel::Warning, "UIClass.Broken.New returned no table; the form has no instance"));
  // Counted before Broken closes, so that the warnings raised by the close itself can be told
  // apart.
  const auto warnings = host.Log().Count(LogLevel::Warning);
  // Later notifications look again: a class defined meanwhile is found.
  host.Eval<bool>("UIClass.Ghost = MakeClass('Ghost', true) form(" + std::to_string(broken) + "):Close(true) return true");
  EXPECT_GT(host.Log().Count(LogLevel::Warning), warnings);
  host.Eval<bool>("form(" + std::to_string(ghost) + "):Close(true) return true");
  // Closing Broken uncovers Ghost, whose class exists by then, so its notes start with
  // CDepthChanged. The CInit and CPreOpen it missed are not made up for.
  EXPECT_EQ(Notes(), "Ghost CDepthChanged, Ghost CReveal, Ghost CClose false");
}

TEST_F(LuaForms, AScriptErrorInAFormMethodLeavesTheOpenComplete) {
  host.Eval<bool>("local m = getmetatable(UIClass.Shop.New()).__index "
                  "function m:CInit() error('init broke') end return true");
  const int shop = Open("Shop");
  // Only the failing call is lost: CPreOpen and the depth change still run after the error in
  // CInit.
  EXPECT_EQ(Notes(), "Shop CPreOpen, Shop CDepthChanged");
  EXPECT_EQ(Orders(shop), "20105/20107");
  EXPECT_DOUBLE_EQ(host.Eval<double>("return form(" + std::to_string(shop) + "):GetComponent(Engine.CanvasGroup, '').alpha"), 0.0);
  bool logged = false;
  for (const auto& record : host.Log().Records()) {
    // Lua puts the script position in front of an error text, so the message is searched for the
    // words instead of being compared whole.
    logged = logged || (record.level == LogLevel::Error && record.message.find("init broke") != std::string::npos);
  }
  EXPECT_TRUE(logged);
}

TEST_F(LuaForms, ATemplateNamesItsFormLogicAndTheObjectsItBinds) {
  const int bag = Open("Bag");
  // The count of 1 shows that no second form logic was added to a form whose template already has
  // one. The lists are read from Lua with Count and indices starting at 0, unlike Lua tables.
  EXPECT_EQ(host.Eval<std::string>(
                "local f = form(" + std::to_string(bag) +
                ") "
                "return #f:GetComponents(Brem.LuaUIFormLogic) .. ' ' .. f.BindComponents.Count .. ' ' .. "
                "f.BindComponents[0].name .. ' ' .. f.BindComponents[1].name .. ' ' .. "
                "tostring(f.BindComponents[2] == f:GetComponent(Engine.Canvas, 'Child')) .. ' ' .. "
                "f.ArrayUINames.Count .. ' ' .. f.ArrayUINames[0] .. ' ' .. f.ArrayUINames[1]"),
            "1 3 Leaf Child true 2 Title Ok");
}

TEST_F(LuaForms, ChildLookupAndTheMainFont) {
  const int shop = Open("Shop");
  const std::string f = "form(" + std::to_string(shop) + ")";
  // An empty path means the form's own object, and a third argument makes the path start at that
  // transform instead. A missing child and a missing component both give nil rather than an error.
  EXPECT_TRUE(host.Eval<bool>("local f = " + f + " return f:GetComponent(Engine.GameObject, 'Child/Leaf').name == 'Leaf' "
                              "and f:GetComponent(Engine.Transform, '') == f.transform "
                              "and f:GetComponent(Engine.RectTransform, 'Child').name == 'Child' "
                              "and f:GetComponent(Engine.Canvas, 'Missing') == nil "
                              "and f:GetComponent(Engine.Image, 'Child') == nil "
                              "and f:GetComponent(Engine.GameObject, 'Leaf', f:GetComponent(Engine.Transform, 'Child')).name == 'Leaf'"));
  host.Eval<bool>("Brem.LuaUIFormLogic.SetMainFont(nil) return true");
  EXPECT_TRUE(Logged(LogLevel::Error, "Main font is invalid."));
  EXPECT_TRUE(host.Eval<bool>("return Brem.LuaUIFormLogic.s_MainFont == nil"));
}

TEST_F(LuaForms, ClearLuaTableCacheReloadsTheFormsScriptAndFindsItsClassAgain) {
  const int shop = Open("Shop");
  // Stands in for the script reload: it notes the path it is given and replaces the class with one
  // that has no "New" and a single method.
  host.Eval<bool>(R"(
    function luahotload(path)
      reloaded = path
      UIClass.Shop = {CDepthChanged = function() note("new class") end}
    end
    return true)");
  host.Eval<bool>("form(" + std::to_string(shop) + "):ClearLuaTableCache() return true");
  EXPECT_EQ(host.Eval<std::string>("return reloaded"), "game_lua/UI/Shop/Shop");
  // The new class has no "New", so the form's instance is now the class table itself.
  EXPECT_TRUE(host.Eval<bool>("return form(" + std::to_string(shop) + ").mLuaTable == UIClass.Shop"));
  Notes();
  host.Eval<bool>("UI:RefocusUIForm(form(" + std::to_string(shop) + ")) return true");
  // Refocusing calls CRefocus too, but the new class does not define it and the call is passed
  // over, so only the depth change leaves a note.
  EXPECT_EQ(Notes(), "new class");
}

TEST_F(LuaForms, LayersAreResolvedEachOnItsOwn) {
  // Set before the first form opens. Opening a form must fill in the show layer without
  // overwriting this value.
  host.Eval<bool>("Brem.LuaUIFormLogic.HideLayer = 3 return true");
  Open("Shop");
  EXPECT_EQ(host.Eval<int>("return Brem.LuaUIFormLogic.HideLayer"), 3);
  EXPECT_EQ(host.Eval<int>("return Brem.LuaUIFormLogic.ShowLayer"), 5);
}

TEST_F(LuaForms, ResumeAndRefocusHideTheFormAndStopItsSequences) {
  const int shop = Open("Shop");
  const std::string f = "form(" + std::to_string(shop) + ")";
  host.Eval<bool>(f + ":FadeIn(true) return true");
  host.Step(1, 0.1f);
  host.Eval<bool>("UI:RefocusUIForm(" + f + ", 'again') return true");
  EXPECT_DOUBLE_EQ(host.Eval<double>("return " + f + ":GetComponent(Engine.CanvasGroup, '').alpha"), 0.0);
  EXPECT_EQ(host.Eval<std::string>("return " + f + ".LastOnOpenArgs"), "again");
  // One second is well past the 0.3 s fade-in, so an alpha still at 0 means the fade was stopped,
  // not merely reset. The notes below lack OnOpenFadeDone for the same reason.
  host.Step(10, 0.1f);
  EXPECT_DOUBLE_EQ(host.Eval<double>("return " + f + ":GetComponent(Engine.CanvasGroup, '').alpha"), 0.0);
  EXPECT_EQ(Notes(), "Shop CInit, Shop CPreOpen, Shop CDepthChanged, Shop CRefocus again, Shop CDepthChanged");
}

// Resume and refocus stop every sequence, a close's fade-out among them: the
// close then finishes at once instead of leaving the form open and unseen.
TEST_F(LuaForms, ResumeOrRefocusDuringACloseFadeClosesTheFormAtOnce) {
  struct Case {
    const char* name;
    const char* before_close;  // Lua, with `shop` the form
    const char* interrupt;
  };
  // To be resumed, Shop must first be paused: Bag opens on top with the pausing argument, and
  // closing it resumes Shop. The refocus case needs no second form.
  const Case cases[] = {
      {"refocus", "", "UI:RefocusUIForm(shop, 'again')"},
      {"resume", "bag = UI:OpenUIForm('UI/Bag.prefab', 'Main', 0, true)", "UI:CloseUIForm(bag)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int shop = Open("Shop");
    host.Eval<bool>("shop = form(" + std::to_string(shop) + ") " + c.before_close + " return true");
    host.Step(1, 0.0f);
    // FadeIn(false) sets the alpha to 1 at once, so the close has a full fade-out to run and is
    // still under way after the 0.1 s step below.
    host.Eval<bool>("shop:FadeIn(false) shop:Close() return true");
    host.Step(1, 0.1f);
    Notes();
    host.Eval<bool>(std::string(c.interrupt) + " return true");
    EXPECT_FALSE(host.Eval<bool>("return shop.Available"));
    EXPECT_FALSE(host.Eval<bool>("return UI:HasUIForm(" + std::to_string(shop) + ")"));
    // Kept in a variable because the read empties the list and three checks need the same text.
    const std::string notes = Notes();
    EXPECT_NE(notes.find("Shop CClose false"), std::string::npos) << notes;
    // The form is closed before it could be told, so neither CRefocus nor CResume may appear.
    EXPECT_EQ(notes.find("Shop CRefocus"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("Shop CResume"), std::string::npos) << notes;
    // Runs past the time the fade-out would have taken; a close finishing a second time would
    // leave another note.
    host.Step(10, 0.1f);
    EXPECT_EQ(Notes(), "");
  }
}

TEST_F(LuaForms, SmoothValueStepsASliderToItsValueAndEndsOnItExactly) {
  host.Eval<bool>(R"(
    local object = Engine.GameObject("Slider")
    object:AddComponent(Engine.RectTransform)
    slider = object:AddComponent(Engine.Slider)
    slider.value = 0.25
    object:StartRoutine(Brem.UIExtension.SmoothValue(slider, 0.75, 0.4))
    return true)");
  // Read without a step in between, so this is the value right after the routine was started.
  const double first = host.Eval<double>("return slider.value");
  host.Step(1, 0.1f);
  const double second = host.Eval<double>("return slider.value");
  EXPECT_LT(first, second);
  EXPECT_LT(second, 0.75);
  // With the earlier 0.1 s this makes 0.6 s, past the 0.4 s asked for. The slider must then hold
  // exactly 0.75 and not a nearly equal sum of steps.
  host.Step(5, 0.1f);
  EXPECT_DOUBLE_EQ(host.Eval<double>("return slider.value"), 0.75);
}

TEST_F(LuaForms, PlayUISoundPlaysAnInterfaceSoundAtTheGroupVolumeAndReturnsNothing) {
  // 4000 samples at 1000 per second last 4 s, so the sound is still playing when it is looked for
  // after 0.1 s.
  host.Write("Assets/BundleResources/Sounds/click.clip",
             R"({"format": "brem-clip", "version": 1, "frequency": 1000, "channels": 1, "samples": 4000})");
  const int shop = Open("Shop");
  // Counting the results with select tells a call that returns nothing from one that returns nil;
  // the latter would count as 1.
  EXPECT_EQ(
      host.Eval<int>("return select('#', form(" + std::to_string(shop) + "):PlayUISound('click.clip', 9))"),
      0);
  host.Step(1, 0.1f);
  auto* sound = framework::GameEntry::GetComponent<framework::SoundComponent>();
  const framework::SoundGroup* group = sound->GetSoundGroup("UISound");
  ASSERT_NE(group, nullptr);
  const framework::SoundAgent* playing = nullptr;
  for (const auto& agent : group->Agents()) {
    if (agent.IsPlaying()) {
      // Fails if a second agent is playing, so the checks below concern the only sound in the
      // group.
      ASSERT_EQ(playing, nullptr) << "one sound";
      playing = &agent;
    }
  }
  ASSERT_NE(playing, nullptr);
  EXPECT_EQ(playing->SoundAssetName(), "Assets/BundleResources/Sounds/click.clip");
  EXPECT_EQ(playing->Params().priority, 9);
  EXPECT_FALSE(playing->Params().loop);
  EXPECT_EQ(group->HeardVolume(*playing), 1.0f);
}

TEST_F(LuaForms, TheFrameworksShutdownClosesOpenFormsWhileTheScriptsStillRun) {
  Open("Shop");
  Notes();
  framework::GameEntry::ShutdownFramework();
  // CClose gets true here and false for the closes in the other tests, so a form can tell a
  // shutdown apart. Taking the notes also needs Lua to be running still.
  EXPECT_EQ(Notes(), "Shop CClose true");
}

TEST_F(LuaForms, FormsClosingThemselvesAndOthersInTheirUpdateAreWalkedSafely) {
  const int bag = Open("Bag");
  // Before Shop opens: each form looks its methods up once.
  host.Eval<bool>("local m = getmetatable(UIClass.Shop.New()).__index "
                  "function m:CUpdate() note('shop update') UI:CloseUIForm(" + std::to_string(bag) + ") "
                  "self.Controller:Close(true) end return true");
  // Opened without the step that the helper adds, so Shop loads and gets its first update inside
  // the steps below, after the notes have been emptied.
  const int shop = host.Eval<int>("return Brem.UIExtension.Open('UI/Shop.prefab', 'Main')");
  Notes();
  host.Step(2, 0.1f);
  // Shop's update closes Bag, which moves Shop's place and brings another CDepthChanged, and then
  // closes Shop itself. Two frames were run, but 'shop update' appears once, so a form closed in
  // its own update is not updated again.
  EXPECT_EQ(Notes(),
            "Shop CInit, Shop CPreOpen, Shop CDepthChanged, Bag CDepthChanged, Bag CCover, shop update, "
            "Bag CClose false, Shop CDepthChanged, Shop CClose false");
  EXPECT_FALSE(host.Eval<bool>("return UI:HasUIForm(" + std::to_string(shop) + ") or UI:HasUIForm(" +
                               std::to_string(bag) + ")"));
}

}  // namespace
}  // namespace brem_test
