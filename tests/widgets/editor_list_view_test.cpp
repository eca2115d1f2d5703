// The editor list view: sample items in a grid view and a list view from one
// template, and providers that outlive it.

#include "widgets/editor_list_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"

namespace brem_test {
namespace {

using Brem::EditorListView;

// Writes each shown item as template and index, such as "Cell:0", so one comparison checks the
// template, the order and the number of items.
std::vector<std::string> Shown(const engine::ScrollView& view) {
  std::vector<std::string> shown;
  for (const engine::ScrollItem* item : view.ShownItems()) {
    shown.push_back(item->TemplateName() + ":" + std::to_string(item->ItemIndex()));
  }
  return shown;
}

// A two-column grid and a list, each 250 pixels of 100-pixel rows, with the
// templates "Cell" and "Other".
class EditorListViewTest : public ::testing::Test {
 protected:
  EditorListViewTest() {
    grid.SetColumnCount(2);
    grid.SetViewportLength(250);
    list.SetViewportLength(250);
    // Both pointers are cast to the base class because a braced list in a range-based for needs a
    // single element type.
    for (engine::ScrollView* view :
         {static_cast<engine::ScrollView*>(&grid), static_cast<engine::ScrollView*>(&list)}) {
      // Each view gets its own template objects under the same two names, so one itemName works
      // for the grid and the list alike.
      view->AddItemTemplate("Cell", world.CreateGameObject("Cell"));
      view->AddItemTemplate("Other", world.CreateGameObject("Other"));
    }
    // Set before the first step, which is when the editor hands its count and its item providers
    // to the views.
    editor.itemName = "Cell";
    editor.initCount = 7;
  }

  test_support::ScopedProcessSettings settings;
  engine::World world;
  engine::GridView& grid = world.CreateGameObject("Grid").AddComponent<engine::GridView>();
  engine::ListView& list = world.CreateGameObject("List").AddComponent<engine::ListView>();
  EditorListView& editor = world.CreateGameObject("Editor").AddComponent<EditorListView>();
};

TEST_F(EditorListViewTest, BothViewsShowCopiesOfTheNamedTemplate) {
  editor.gridView = engine::MakeHandle(&grid);
  editor.listView = engine::MakeHandle(&list);
  world.Step(0.02f);
  EXPECT_EQ(grid.ItemCount(), 7);
  // A 250-pixel view touches three rows of 100 pixels. Two columns make that six cells, so the
  // seventh item exists but is not shown; the list shows three.
  EXPECT_EQ(Shown(grid),
            (std::vector<std::string>{"Cell:0", "Cell:1", "Cell:2", "Cell:3", "Cell:4", "Cell:5"}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"Cell:0", "Cell:1", "Cell:2"}));
}

TEST_F(EditorListViewTest, WithoutANameOrAViewNothingIsShown) {
  editor.listView = engine::MakeHandle(&list);
  editor.itemName.clear();
  world.Step(0.02f);
  // The count is passed on even without a name. The items stay away because the provider has no
  // template to ask for.
  EXPECT_EQ(list.ItemCount(), 7);
  EXPECT_TRUE(Shown(list).empty());
  EXPECT_EQ(grid.ItemCount(), 0) << "a view that is not set is left alone";
  EXPECT_EQ(editor.OnUpdateList(list, -1), nullptr);
  // With a valid name set, the negative index is the only reason left for the null result.
  editor.itemName = "Other";
  EXPECT_EQ(editor.OnUpdateGrid(grid, -1, 0, 0), nullptr);
}

TEST_F(EditorListViewTest, AViewThatOutlivesTheEditorGetsNoMoreItems) {
  editor.gridView = engine::MakeHandle(&grid);
  world.Step(0.02f);
  // The grid keeps the provider it was given, so that provider is still called once the editor is
  // gone and must then give nothing.
  world.DestroyImmediate(editor);
  world.Step(0.02f);
  // Scrolling by 100 brings rows 1 to 3 into view, which are items 2 to 6. Items 2 to 5 were made
  // earlier and stay; item 6 would have to come from the editor and is missing.
  grid.SetScrollPosition(100);
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Cell:2", "Cell:3", "Cell:4", "Cell:5"}));
  // The larger count also asks for item 7 in row 3, and again nothing new appears.
  grid.SetItemCount(12);
  EXPECT_EQ(Shown(grid), (std::vector<std::string>{"Cell:2", "Cell:3", "Cell:4", "Cell:5"}));
}

}  // namespace
}  // namespace brem_test
