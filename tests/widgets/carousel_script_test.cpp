// The carousel list and the editor list view as scripts and templates see
// them: the binding's members, defaults and callbacks, and the component
// types a template fills.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.hpp"
#include "platform/engine/component_types.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/pointer_events.hpp"
#include "platform/engine/scene_template.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/world.hpp"
#include "platform/exports/engine_and_framework.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/process_settings.hpp"
#include "tests/support/script_host.hpp"
#include "widgets/editor_list_view.hpp"
#include "widgets/lua_exports.hpp"
#include "widgets/ui_list_x.hpp"

namespace brem_test {
namespace {

using Brem::UIListX;

// Three items 100 units apart under an orthographic main camera.
class CarouselScriptTest : public ::testing::Test {
 protected:
  CarouselScriptTest() {
    engine::Camera& camera = world.CreateGameObject("Main").AddComponent<engine::Camera>();
    // The list takes its item spacing from a camera, so the fixture provides one before the first
    // step.
    camera.SetOrthographic(true);
    list = &world.CreateGameObject("List").AddComponent<UIListX>();
    for (int slot = 0; slot < 3; ++slot) {
      engine::Transform& item = world.CreateGameObject("Item" + std::to_string(slot)).GetTransform();
      // Slots 0, 1 and 2 stand at x = -100, 0 and 100, which leaves slot 1 in the centre.
      item.SetPosition({-100.0f + 100.0f * static_cast<float>(slot), 0, 0});
      list->mItemList.push_back(engine::MakeHandle(&item));
    }
    // Runs the list's start, which captures the item positions and scales. The items therefore
    // have to be in place before this line.
    world.Step(0.02f);
    host.Env().SetGlobal("list", list);
    // The test on dragging reads 40 back as the press position.
    event->position = {40, 12};
    host.Env().SetGlobal("e", event);
  }

  test_support::ScopedProcessSettings settings;
  engine::World world;
  test_support::ScriptHost host{Brem::RegisterWidgetsExports};
  UIListX* list = nullptr;
  std::shared_ptr<engine::PointerEventData> event = std::make_shared<engine::PointerEventData>();
};

TEST_F(CarouselScriptTest, ScriptsFillTheListWithTheDefaultsAndGetTheDragEvent) {
  // With the default arguments data index 0 goes to the centre, slot 1, and index 1 to slot 2.
  // Slot 0 would need index -1, which has no data, so its callback is not run. The press position
  // prints as 40.0 because Lua holds it as a float.
  EXPECT_EQ(host.Eval<std::string>(R"lua(
    local shown = {}
    list:Init(function(t, d, i) shown[#shown + 1] = t.gameObject.name .. "=" .. d .. "@" .. i end)
    list:SetItemCount(2)
    local begun
    list.DragBeginDelegate = function(ev) begun = ev end
    list:OnBeginDrag(e)
    assert(begun == e, "the delegate gets the event itself")
    return table.concat(shown, ",") .. " end " .. list.mEndUIIndex .. " slot0 " .. list:GetDataIndex(0)
        .. " press " .. list.mPressPos.x)lua"),
            "Item1=0@1,Item2=1@2 end 2 slot0 -1 press 40.0");
}

TEST_F(CarouselScriptTest, ScriptsRecaptureTheLayoutUnderTheStartName) {
  // List indexes count from 0 here, unlike Lua tables, so index 2 is the third item at x = 100.
  // Removing it does not change the captured layout; only the second Start measures again and
  // leaves two positions.
  EXPECT_EQ(host.Eval<int>(R"lua(
    assert(list.mItemPosLst.Count == 3 and list.mItemPosLst[2].x == 100)
    local items = list.mItemList
    items:RemoveAt(2)
    list.mItemList = items
    list:Start()
    return list.mItemPosLst.Count)lua"),
            2);
  // The scales are captured along with the positions, so both lists keep matching the items.
  EXPECT_EQ(list->mItemScaleLst.size(), 2u);
}

TEST_F(CarouselScriptTest, ScriptsSeeTheMoveTweenAndClearTheCallbacks) {
  // While the move runs, dragging is banned. Clear drops the item callback and puts the end index
  // back to 3, but it is called here in the middle of the move.
  EXPECT_TRUE(host.Eval<bool>(R"lua(
    list:Init(function() end, 0, 3)
    list:SetItemCount(5, -1)
    list:MoveTo(2)
    local moving = list.mMoveToTweener:IsActive() and list.mBanDrag
    list:Clear()
    return moving and list._SetItemFunc == nil and list.mEndUIIndex == 3)lua"));
  // Clear has not stopped the move: it still runs to its end over these two steps and leaves data
  // index 2 at the beginning.
  world.Step(0.3f);
  world.Step(0.02f);
  EXPECT_EQ(list->mCurBeginIndex, 2);
}

TEST(CarouselTemplates, TemplatesSetTheListsItemsAxisAndTheEditorViewsFields) {
  test_support::ScopedProcessSettings settings;
  // The template names its components by type, so the types have to be registered before it is
  // loaded.
  exports::RegisterEngineAndFramework();
  Brem::RegisterWidgetsExports();
  engine::World world;
  test_support::LogCapture capture;
  // The references A, B and Cell name children of the root, and the empty one names the root
  // itself, which is how the editor view finds the grid view beside it. The listView field is left
  // out and stays null.
  const engine::SceneTemplate carousel =
      engine::SceneTemplate::Load("carousel", R"json({"version": 1, "root": {
    "name": "Carousel",
    "components": [
      {"type": "Brem.UIListX", "properties": {"mItemList": [{"ref": "A"}, {"ref": "B"}], "mHorizontal": false}},
      {"type": "Engine.GridView", "properties": {"itemTemplates": [{"ref": "Cell"}], "viewportLength": 250}},
      {"type": "Brem.EditorListView",
       "properties": {"gridView": {"ref": ""}, "itemName": "Cell", "initCount": 3}}],
    "children": [{"name": "A"}, {"name": "B"}, {"name": "Cell"}]}})json");
  engine::GameObject& root = carousel.Instantiate(world);
  auto* list = root.GetComponent<UIListX>();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->mHorizontal);
  ASSERT_EQ(list->mItemList.size(), 2u);
  // The reference was resolved to the child made for this instance, in the order written in the
  // template.
  EXPECT_EQ(list->mItemList[1]->GetGameObject().GetName(), "B");
  auto* editor = root.GetComponent<Brem::EditorListView>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->itemName, "Cell");
  EXPECT_EQ(editor->initCount, 3);
  EXPECT_EQ(editor->gridView.Get(), root.GetComponent<engine::GridView>());
  EXPECT_EQ(editor->listView.Get(), nullptr);
  // The first frame starts the components: the editor view fills the grid, and the list tries to
  // measure its spacing.
  world.Step(0.02f);
  EXPECT_EQ(root.GetComponent<engine::GridView>()->ShownItems().size(), 3u);
  // No camera in this world: the spacing stays 0 and the list still.
  EXPECT_TRUE(
      capture.Contains(framework::LogLevel::Error, "UIListX has no camera to measure the item spacing"));
  EXPECT_EQ(list->mItemIntervalSize, 0.0f);
}

}  // namespace
}  // namespace brem_test
