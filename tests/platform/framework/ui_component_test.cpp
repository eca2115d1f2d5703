/*
 * Drives the UI component through a real framework root and checks what its forms are told, in
 * which order. A form class writes each notification into a list owned by the fixture, and the
 * tests compare that list after opening, covering, refocusing, closing or destroying forms.
 * Opening a new asset finishes only when the world is stepped, so most tests open, step once and
 * then read the notes. Others look at the instance pool, the error log and the reading of UI
 * settings.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/ui_component.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;

// The component creates the forms itself, so they cannot be handed the fixture and reach its list
// through this pointer.
std::vector<std::string>* g_notes = nullptr;

// Notes every notification as "<name> <notification>"; THROW_IN names one
// that raises after its base handling.
class NotingForm final : public UIFormLogic {
 public:
  std::string_view TypeName() const noexcept override { return "NotingForm"; }
  // Matched as a prefix of the note: "open" also raises on "open gift", and "close" also on
  // "close!". Empty means never raise.
  std::string throw_in;
  // Lets a test run its own code in the middle of the component's update walk.
  std::function<void()> on_update;

 protected:
  void OnInit(const std::any& ud) override {
    UIFormLogic::OnInit(ud);
    Note("init" + Data(ud));
  }
  void OnOpen(const std::any& ud) override {
    UIFormLogic::OnOpen(ud);
    Note("open" + Data(ud));
  }
  void OnClose(bool is_shutdown, const std::any& ud) override {
    UIFormLogic::OnClose(is_shutdown, ud);
    // The exclamation mark is the only trace of is_shutdown in the notes.
    Note(is_shutdown ? "close!" : "close");
  }
  void OnPause() override { Note("pause"); }
  void OnResume() override { Note("resume"); }
  void OnCover() override { Note("cover"); }
  void OnReveal() override { Note("reveal"); }
  void OnRefocus(const std::any& ud) override { Note("refocus" + Data(ud)); }
  void OnRecycle() override { Note("recycle"); }
  void OnDepthChanged(int group_depth, int depth) override {
    UIFormLogic::OnDepthChanged(group_depth, depth);
    // Group depth comes first, then the place in the group: "depth 2/1" is the lowest form of a
    // group at depth 2.
    Note("depth " + std::to_string(group_depth) + "/" + std::to_string(depth));
  }
  void OnUpdate(float, float) override {
    if (on_update) {
      on_update();
    }
  }

 private:
  static std::string Data(const std::any& ud) {
    // The pointer form of any_cast yields null for an empty any or another type, so such data
    // leaves no suffix. A string literal would be held as const char* and not match, which is why
    // the tests pass std::string.
    const auto* text = std::any_cast<std::string>(&ud);
    return text != nullptr ? " " + *text : "";
  }
  void Note(const std::string& what) {
    if (g_notes != nullptr) {  // none once the fixture is going
      g_notes->push_back(GetGameObject().GetName() + " " + what);
    }
    // The note is already stored when this raises, so a test still sees the notification that
    // failed. The empty check is needed because every string starts with the empty string.
    if (what.starts_with(throw_in) && !throw_in.empty()) {
      throw std::runtime_error("raised in " + what);
    }
  }
};

// The root's name differs from the asset's on purpose: the tests can then see that an opened form
// is named after its asset and not after "Authored".
std::string FormTemplate(const std::string& root_name) {
  return R"({"version": 1, "root": {"name": ")" + root_name + R"(", "components": [{"type": "Test.NotingForm"}]}})";
}

class UIManager : public testing::Test {
 protected:
  UIManager() {
    static std::once_flag once;
    // The fixture is built anew for each test, but the type registration must run once per
    // process. The lookup keeps the base component from being described a second time if it is
    // already known.
    std::call_once(once, [] {
      if (engine::ComponentTypes::Find<engine::Component>() == nullptr) {
        engine::ComponentTypes::Describe<engine::Component>("Engine.Component");
      }
      engine::ComponentTypes::Register<NotingForm>("Test.NotingForm").Base<engine::Component>();
    });
    g_notes = &notes;
    // Maps asset names to template texts. "UI/Plain.prefab" has no components and so no form
    // logic, and "UI/Gone.prefab", used below, is left out so that its load fails.
    GameEntry::GetComponent<ResourceComponent>()->SetAssetSource(std::make_shared<TableAssetSource>(
        std::map<std::string, std::string>{{"UI/Bag.prefab", FormTemplate("Authored")},
                                           {"UI/Shop.prefab", FormTemplate("Authored")},
                                           {"UI/Plain.prefab", R"({"version": 1, "root": {"name": "Plain"}})"}}));
    UISettings settings;
    // These depths are the first number in the depth notes: 2 for Default, 3 for Top.
    settings.groups = {{"Default", 2}, {"Top", 3}};
    UI().ApplySettings(settings);
  }
  // This body runs before the members are destroyed, so forms that go down with the framework find
  // a null pointer and write nothing.
  ~UIManager() override { g_notes = nullptr; }

  UIComponent& UI() { return *GameEntry::GetComponent<UIComponent>(); }
  // Raises instead of returning null, so a serial that is not open fails the test with a clear
  // message rather than crashing it.
  NotingForm& Form(int serial) {
    auto* form = dynamic_cast<NotingForm*>(UI().GetUIForm(serial));
    if (form == nullptr) {
      throw std::logic_error("no open form " + std::to_string(serial));
    }
    return *form;
  }
  // Opens and lets the template load.
  int OpenNow(const std::string& asset, bool pause_covered = false, std::any ud = {}) {
    const int serial = UI().OpenUIForm(asset, "Default", 0, pause_covered, std::move(ud));
    // One step is enough for the load to finish, so the form is open on return unless opening
    // failed.
    framework.World().Step(0.1f);
    return serial;
  }
  // Empties the list as well, so the next expectation covers only what happened since this call.
  std::vector<std::string> TakeNotes() { return std::exchange(notes, {}); }

  std::vector<std::string> notes;  // outlives the forms
  test_support::FrameworkRoot framework;
};

using Notes = std::vector<std::string>;

TEST_F(UIManager, AFormOpensFromItsLoadedTemplateNamedAfterTheAsset) {
  const int serial = UI().OpenUIForm("UI/Bag.prefab", "Default", 0, false, std::string("gift"));
  EXPECT_TRUE(UI().IsLoadingUIForm(serial));
  // The form is not created until the load is done; even OnInit has to wait for the step.
  EXPECT_TRUE(notes.empty());
  framework.World().Step(0.1f);
  EXPECT_FALSE(UI().IsLoadingUIForm(serial));
  NotingForm& bag = Form(serial);
  EXPECT_EQ(bag.Name(), "Bag");
  EXPECT_EQ(bag.UIFormAssetName(), "UI/Bag.prefab");
  EXPECT_EQ(bag.UIGroupName(), "Default");
  EXPECT_EQ(&bag.GetTransform().Parent()->GetGameObject(),
            &UI().GetUIGroup("Default")->Helper()->GetGameObject());
  EXPECT_EQ(UI().GetUIGroup("Default")->Helper()->Depth(), 2);
  EXPECT_EQ(TakeNotes(), (Notes{"Bag init gift", "Bag open gift", "Bag depth 2/1"}));
  // Serials grow with each open, including one that is still loading.
  EXPECT_GT(UI().OpenUIForm("UI/Shop.prefab", "Default"), serial);
  // An unknown group or an empty asset name raises at the call itself, unlike a failed load, which
  // is only logged later.
  EXPECT_THROW(UI().OpenUIForm("UI/Bag.prefab", "Nowhere"), std::invalid_argument);
  EXPECT_THROW(UI().OpenUIForm("", "Default"), std::invalid_argument);
}

TEST_F(UIManager, DepthsCoversAndPausesFollowTheGroupsOrder) {
  const int bag = OpenNow("UI/Bag.prefab");
  // Drops the notes of the first open, which are covered by the test above.
  TakeNotes();
  const int shop = OpenNow("UI/Shop.prefab", true);
  // Shop pauses the forms it covers.
  EXPECT_EQ(TakeNotes(),
            (Notes{"Shop init", "Shop open", "Shop depth 2/2", "Bag depth 2/1", "Bag cover", "Bag pause"}));
  EXPECT_EQ(Form(bag).DepthInUIGroup(), 1);
  EXPECT_EQ(Form(shop).DepthInUIGroup(), 2);
  // The first Bag is still in use, so this open creates a second instance, hence another init.
  // Notes run from the top down. Shop is covered but not paused, as this form does not pause what
  // it covers, and the first Bag was already covered and paused, so it only hears its depth.
  const int top = OpenNow("UI/Bag.prefab");
  EXPECT_EQ(TakeNotes(),
            (Notes{"Bag init", "Bag open", "Bag depth 2/3", "Shop depth 2/2", "Shop cover", "Bag depth 2/1"}));
  // The order from the top becomes first Bag, second Bag, Shop. The first Bag is resumed before it
  // is revealed; the "Bag depth 2/2" and "Bag cover" that follow belong to the second one.
  ASSERT_TRUE(UI().RefocusUIForm(Form(bag), std::string("again")));
  EXPECT_EQ(TakeNotes(), (Notes{"Bag refocus again", "Bag depth 2/3", "Bag resume", "Bag reveal",
                                "Bag depth 2/2", "Bag cover", "Shop depth 2/1"}));
  // The remaining forms are renumbered and revealed before the closed one is recycled, all within
  // this call. "Bag depth 2/2" and "Bag reveal" come from the second Bag.
  ASSERT_TRUE(UI().CloseUIForm(bag));
  EXPECT_EQ(TakeNotes(), (Notes{"Bag close", "Bag depth 2/2", "Bag reveal", "Shop depth 2/1", "Bag recycle"}));
  EXPECT_FALSE(UI().CloseUIForm(bag));
  EXPECT_EQ(Form(top).DepthInUIGroup(), 2);
}

TEST_F(UIManager, AFormWhoseObjectWasDestroyedHoldsNoPlaceInItsGroup) {
  const int bottom = OpenNow("UI/Bag.prefab");
  const int middle = OpenNow("UI/Shop.prefab");
  const int top = OpenNow("UI/Bag.prefab");
  // The object is destroyed behind the component's back, without CloseUIForm. Destruction waits
  // for the end of the frame, hence the step.
  engine::Destroy(Form(middle).GetGameObject());
  framework.World().Step(0.1f);
  TakeNotes();
  // Three live forms make the new one depth 3; counting the destroyed one would give 4. The bottom
  // Bag hears only its depth because it is already covered.
  const int opened = OpenNow("UI/Shop.prefab");
  EXPECT_EQ(TakeNotes(), (Notes{"Shop init", "Shop open", "Shop depth 2/3", "Bag depth 2/2", "Bag cover",
                                "Bag depth 2/1"}));
  EXPECT_EQ(Form(opened).DepthInUIGroup(), 3);
  EXPECT_EQ(Form(top).DepthInUIGroup(), 2);
  EXPECT_EQ(Form(bottom).DepthInUIGroup(), 1);
  EXPECT_EQ(UI().GetUIGroup("Default")->UIFormCount(), 3u);
}

TEST_F(UIManager, AnInstanceWhoseObjectWasDestroyedLeavesTheInstancePool) {
  const int open = OpenNow("UI/Bag.prefab");
  const int closed = OpenNow("UI/Shop.prefab");
  const int kept = OpenNow("UI/Bag.prefab");
  // Taken before closing, because the serial no longer leads to a form afterwards.
  engine::GameObject& closed_object = Form(closed).GetGameObject();
  ASSERT_TRUE(UI().CloseUIForm(closed));
  auto& pool = *GameEntry::GetComponent<ObjectPoolComponent>()->GetObjectPool(UIComponent::kInstancePoolName);
  // The two open forms count as used, while the closed one waits in the pool as unused. Destroying
  // one of each kind checks both removals.
  ASSERT_EQ(pool.UsedCount(), 2u);
  ASSERT_EQ(pool.UnusedCount(), 1u);
  engine::Destroy(Form(open).GetGameObject());
  engine::Destroy(closed_object);
  framework.World().Step(0.1f);  // destroyed at the frame's end, noticed in the next update
  framework.World().Step(0.1f);
  EXPECT_EQ(pool.UsedCount(), 1u);
  EXPECT_EQ(pool.UnusedCount(), 0u);
  EXPECT_TRUE(UI().HasUIForm(kept));
}

TEST_F(UIManager, AClosedInstanceServesTheNextOpenOfItsAssetInTheSameCall) {
  const int first = OpenNow("UI/Bag.prefab");
  engine::GameObject* object = &Form(first).GetGameObject();
  ASSERT_TRUE(UI().CloseUIForm(first));
  // The closed object stays alive in the pool, merely inactive.
  EXPECT_FALSE(object->ActiveSelf());
  TakeNotes();
  auto& pool = *GameEntry::GetComponent<ObjectPoolComponent>()->GetObjectPool(UIComponent::kInstancePoolName);
  EXPECT_EQ(pool.UnusedCount(), 1u);
  // No step follows: an instance waiting in the pool needs no load, so the form is open on return.
  // It was initialised the first time, so the notes have no init, and it may move to another
  // group, here from Default to Top.
  const int second = UI().OpenUIForm("UI/Bag.prefab", "Top", 0, false, std::string("x"));
  EXPECT_EQ(&Form(second).GetGameObject(), object);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(Form(second).UIGroupName(), "Top");
  EXPECT_EQ(TakeNotes(), (Notes{"Bag open x", "Bag depth 3/1"}));
  EXPECT_EQ(pool.UsedCount(), 1u);
  EXPECT_EQ(pool.UnusedCount(), 0u);
}

TEST_F(UIManager, ClosingAFormWhosePoolWasDestroyedGivesBackNoOtherObject) {
  const int bag = OpenNow("UI/Bag.prefab");
  auto& pools = *GameEntry::GetComponent<ObjectPoolComponent>();
  // Bag's object goes at the frame's end.
  ASSERT_TRUE(pools.DestroyObjectPool(UIComponent::kInstancePoolName));
  // A new pool whose spawned object may sit where Bag's entry was.
  ObjectPool& pool = pools.CreateSingleSpawnObjectPool(std::string(UIComponent::kInstancePoolName), 16);
  // An entry unrelated to any form, under another asset's name, so a mistaken release can be told
  // from a correct one.
  struct Entry final : ObjectBase {
    Entry() : ObjectBase("UI/Shop.prefab", 0) {}
  };
  pool.Register(std::make_unique<Entry>(), true);
  // No step has run since the pool was destroyed, so Bag's object is still there and its form can
  // be closed.
  ASSERT_TRUE(UI().CloseUIForm(bag));
  // Closing must not release the stranger. It stays in use, and in a single-spawn pool it
  // therefore cannot be spawned again.
  EXPECT_EQ(pool.UsedCount(), 1u);
  EXPECT_FALSE(pool.CanSpawn("UI/Shop.prefab"));
}

TEST_F(UIManager, AFormClosedWhileLoadingNeverOpens) {
  const int serial = UI().OpenUIForm("UI/Bag.prefab", "Default");
  // Closing succeeds on a serial that is still loading. The load may finish in the step below, but
  // no form comes of it, not even an OnInit.
  ASSERT_TRUE(UI().CloseUIForm(serial));
  framework.World().Step(0.1f);
  EXPECT_FALSE(UI().HasUIForm(serial));
  EXPECT_TRUE(notes.empty());
}

TEST_F(UIManager, LoadFailuresAndTemplatesWithoutLogicAreErrors) {
  // Must exist before the opens, whose failures reach the caller through the log and not as
  // exceptions.
  test_support::LogCapture log;
  const int missing = OpenNow("UI/Gone.prefab");
  const int plain = OpenNow("UI/Plain.prefab");
  EXPECT_FALSE(UI().HasUIForm(missing));
  EXPECT_FALSE(UI().HasUIForm(plain));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Open UI form 'UI/Plain.prefab' failed: the template has no form logic"));
  // Only the start of the message is compared, as the rest is the loader's own reason.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Open UI form 'UI/Gone.prefab' failed:"));
  // A factory supplies the logic of a template without one.
  UI().SetUIFormLogicFactory([](engine::GameObject& object) -> UIFormLogic& { return object.AddComponent<NotingForm>(); });
  // The asset that failed above now opens, so the earlier failure does not block it.
  const int made = OpenNow("UI/Plain.prefab");
  EXPECT_EQ(Form(made).Name(), "Plain");
}

TEST_F(UIManager, AGroupWhoseObjectWasDestroyedOpensNothing) {
  test_support::LogCapture log;
  UI().OpenUIForm("UI/Bag.prefab", "Default");
  // Destroys at once rather than at the frame's end, so the group's object is already gone when
  // the pending load completes.
  framework.World().DestroyImmediate(UI().GetUIGroup("Default")->Helper()->GetGameObject());
  framework.World().Step(0.1f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Open UI form 'UI/Bag.prefab' failed: UI group 'Default' has lost its object"));
  // With the group's object known to be lost, a new open is refused at the call, like one for an
  // unknown group.
  EXPECT_THROW(UI().OpenUIForm("UI/Bag.prefab", "Default"), std::invalid_argument);
  EXPECT_TRUE(notes.empty());
}

TEST_F(UIManager, ARaisingNotificationLeavesTheBookkeepingComplete) {
  test_support::LogCapture log;
  UI().SetUIFormLogicFactory([](engine::GameObject& object) -> UIFormLogic& {
    auto& form = object.AddComponent<NotingForm>();
    // Set while the logic is being created, before OnOpen runs. The init note does not start with
    // "open", so OnInit passes.
    form.throw_in = "open";
    return form;
  });
  const int serial = OpenNow("UI/Plain.prefab");
  ASSERT_TRUE(UI().HasUIForm(serial));
  // The depth note after the failed open shows that the error is caught and logged per
  // notification and the opening carries on.
  EXPECT_EQ(TakeNotes(), (Notes{"Plain init", "Plain open", "Plain depth 2/1"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "UI form 'Plain' failed in OnOpen: raised in open"));
  Form(serial).throw_in = "close";
  ASSERT_TRUE(UI().CloseUIForm(serial));
  EXPECT_FALSE(UI().HasUIForm(serial));
  // Recycling still follows the failed close, and the instance goes back to the pool as unused.
  EXPECT_EQ(TakeNotes(), (Notes{"Plain close", "Plain recycle"}));
  EXPECT_EQ(GameEntry::GetComponent<ObjectPoolComponent>()->GetObjectPool(UIComponent::kInstancePoolName)->UnusedCount(),
            1u);
}

TEST_F(UIManager, AFormClosingAnotherInItsUpdateIsWalkedSafely) {
  const int bag = OpenNow("UI/Bag.prefab");
  const int shop = OpenNow("UI/Shop.prefab");
  int updates = 0;
  // Shop is updated first (the top) and closes both; Bag is then skipped.
  Form(shop).on_update = [&] {
    ++updates;
    UI().CloseUIForm(bag);
    UI().CloseUIForm(shop);
  };
  // Shares the counter with Shop, so a total of 1 proves that Bag, closed earlier in the same
  // walk, was not updated.
  Form(bag).on_update = [&] { ++updates; };
  framework.World().Step(0.1f);
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(UI().GetAllLoadedUIForms().empty());
}

TEST_F(UIManager, ShutdownClosesEveryFormAsShutdown) {
  OpenNow("UI/Bag.prefab");
  TakeNotes();
  GameEntry::ShutdownFramework();
  // Bag was never closed by the test, so both notes come from the shutdown, which passes
  // is_shutdown as true.
  EXPECT_EQ(TakeNotes(), (Notes{"Bag close!", "Bag recycle"}));
}

TEST(UISettingsTest, TheUiSectionIsReadAndCheckedMemberByMember) {
  const auto read = [](const std::string& ui) {
    // Wraps the given text as the "ui" member of a minimal project file, so each case spells out
    // only that section.
    return ReadUISettings(ProjectFile::FromText(R"({"format": 1, "ui": )" + ui + "}", "/tmp"));
  };
  const UISettings settings = read(R"({"instanceCapacity": 4, "instanceExpireTime": 2.5,
      "groups": [{"name": "Default", "depth": 1}, {"name": "Top"}]})");
  EXPECT_EQ(settings.instance_capacity, 4u);
  EXPECT_FLOAT_EQ(settings.instance_expire_time, 2.5f);
  ASSERT_EQ(settings.groups.size(), 2u);
  EXPECT_EQ(settings.groups[1].name, "Top");
  // "Top" gives no depth, which then defaults to 0.
  EXPECT_EQ(settings.groups[1].depth, 0);
  const UISettings defaults = read("{}");
  EXPECT_EQ(defaults.instance_capacity, 16u);
  EXPECT_FLOAT_EQ(defaults.instance_expire_time, 60.0f);
  // In order: negative capacity, negative expire time, groups that are not an array, a group
  // without a name, a fractional depth, a depth out of range and a repeated name. Each must raise
  // rather than fall back to a default.
  for (const char* bad : {R"({"instanceCapacity": -1})", R"({"instanceExpireTime": -2})", R"({"groups": {}})",
                          R"({"groups": [{"depth": 1}]})", R"({"groups": [{"name": "A", "depth": 1.5}]})",
                          R"({"groups": [{"name": "A", "depth": 4000000}]})",
                          R"({"groups": [{"name": "A"}, {"name": "A"}]})"}) {
    EXPECT_THROW(read(bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace framework_test
