// List and grid views filled from item templates: what is shown for a scroll
// position, recycling, a kept and settable position and a count that changes
// while scrolled.

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/rect_transform.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/platform/engine/engine_test_support.hpp"
#include "tests/platform/engine/ui_test_support.hpp"
#include "tests/support/process_settings.hpp"

namespace engine_test {
namespace {

using namespace engine;

// Keeps the order of ShownItems, so comparisons check the order of the items as well as which ones
// are shown.
std::vector<int> Indices(const ScrollView& view) {
  std::vector<int> indices;
  for (ScrollItem* item : view.ShownItems()) {
    indices.push_back(item->ItemIndex());
  }
  return indices;
}

// A list of 100-pixel rows with 10 pixels between them in a 250-pixel viewport;
// even rows from "Plain", odd ones from "Striped".
class ListViewTest : public ::testing::Test {
 protected:
  // Rows repeat every 100 + 10 = 110 pixels, so row n covers n * 110 up to n * 110 + 100. The
  // numbers in the tests below follow from this.
  ListViewTest() : view(world.CreateGameObject("List").AddComponent<ListView>()) {
    view.AddItemTemplate("Plain", world.CreateGameObject("PlainItem"));
    view.AddItemTemplate("Striped", world.CreateGameObject("StripedItem"));
    view.SetItemLength(100);
    view.SetSpacing(10);
    view.SetViewportLength(250);
  }
  // Each request is noted in asked, which lets tests tell an item that was kept from one that was
  // fetched again. The view keeps this callback and calls it on later scrolls too.
  void Fill(int count) {
    view.Initialize(count, [this](ListView& list, int index) {
      asked.push_back(index);
      return list.NewItem(index % 2 == 0 ? "Plain" : "Striped");
    });
  }

  test_support::ScopedProcessSettings settings;
  // Must be declared before view, because members are initialised in this order and view refers to
  // a component inside the world.
  World world;
  ListView& view;
  std::vector<int> asked;
};

TEST_F(ListViewTest, TheRowsInTheViewportAreShownAtTheirPlaces) {
  Fill(20);
  struct Case {
    float position;
    std::vector<int> shown;
  };
  // A row is shown if it overlaps the viewport by more than an edge. At 99 the viewport is
  // 99..349, which still includes the last pixel of row 0 and reaches row 3 at 330. At 1830 it
  // ends at 2080, exactly where row 18 ends.
  const Case cases[] = {
      {0, {0, 1, 2}},        // 0..250: rows at 0, 110, 220
      {105, {1, 2, 3}},      // starts in the spacing below row 0
      {100, {1, 2, 3}},      // row 0 ends at 100
      {99, {0, 1, 2, 3}},
      {1830, {16, 17, 18}},
      {5000, {17, 18, 19}},  // clamped to the end of the content, 2190 - 250
      {-20, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    view.SetScrollPosition(c.position);
    EXPECT_EQ(Indices(view), c.shown) << c.position;
  }
  // The last case asked for -20, which was clamped to 0.
  EXPECT_FLOAT_EQ(view.ScrollPosition(), 0.0f);
  view.SetScrollPosition(115);
  ScrollItem* item = view.ShownItem(2);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->TemplateName(), "Plain");
  EXPECT_EQ(view.ShownItem(3)->TemplateName(), "Striped");
  // Items are placed relative to the viewport, with y pointing up: row 2 starts at 220, so at
  // position 115 it lies 105 below the top.
  ExpectNear(item->GetTransform().LocalPosition(), {0, -(220 - 115), 0});
  // Spacing lies between rows and not after the last one: 2000 + 190 = 2190.
  EXPECT_FLOAT_EQ(view.ContentLength(), 20 * 100 + 19 * 10);
}

// Rows 0 and 2 are plain and row 1 is striped. At 330, rows 3 and 5 need striped items and row 4 a
// plain one, so one striped item has to be made new and one plain item stays in the pool.
TEST_F(ListViewTest, ItemsThatScrollOutAreRecycledForTheirTemplate) {
  Fill(50);
  ScrollItem* first = view.ShownItem(0);
  ScrollItem* third = view.ShownItem(2);
  ScrollItem* second = view.ShownItem(1);
  view.SetScrollPosition(330);  // rows 3..5
  EXPECT_EQ(Indices(view), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(view.ShownItem(3), second) << "a striped row went back and came out again";
  // Of the two pooled plain items, the one from row 2 comes out and the one from row 0 stays
  // behind.
  EXPECT_EQ(view.ShownItem(4), third);
  EXPECT_EQ(third->Uses(), 2);
  EXPECT_EQ(view.PooledCount("Plain"), 1);
  EXPECT_EQ(view.PooledCount("Striped"), 0);
  EXPECT_FALSE(first->GetGameObject().ActiveSelf()) << "pooled items are inactive";
  EXPECT_EQ(first->ItemIndex(), -1);
  // Steps of 7 pixels pass through many alignments, including those where four rows are visible at
  // once.
  for (float position = 0; position < 5000; position += 7) {
    view.SetScrollPosition(position);
  }
  // At most four rows fit: two whole rows and three gaps take 230 of the 250 pixels. Rows
  // alternate, so that means two items per template, pooled ones included.
  EXPECT_EQ(world.Find("List")->GetTransform().ChildCount(), 4)
      << "no more items of a template than it ever had shown at once";
}

TEST_F(ListViewTest, ThePositionIsKeptWhenTheCountChangesWhileScrolled) {
  Fill(30);
  view.SetScrollPosition(1100);  // rows 10..12
  // Forgets the requests made so far, so that asked holds just those caused by the count change.
  asked.clear();
  view.SetItemCount(40);
  EXPECT_FLOAT_EQ(view.ScrollPosition(), 1100);
  EXPECT_EQ(Indices(view), (std::vector<int>{10, 11, 12}));
  EXPECT_TRUE(asked.empty()) << "items that stay are not asked for again";
  // The content shrinks to 12 * 110 - 10 = 1310, so the furthest position is 1060. Row 9 ends at
  // 1090 and comes into view, row 12 no longer exists, and rows 10 and 11 keep their items.
  view.SetItemCount(12);
  EXPECT_FLOAT_EQ(view.ScrollPosition(), 12 * 110 - 10 - 250) << "clamped to the shorter content";
  EXPECT_EQ(Indices(view), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(asked, (std::vector<int>{9}));
  asked.clear();
  // Unlike a count change, a refresh asks again for the rows that are already shown.
  view.RefreshAllShownItems();
  EXPECT_EQ(asked, (std::vector<int>{9, 10, 11}));
  view.SetItemCount(0);
  EXPECT_TRUE(view.ShownItems().empty());
  EXPECT_FLOAT_EQ(view.ScrollPosition(), 0);
}

// The view has to cope with items that vanish without its doing, and must not accept a copy of its
// item as its own.
TEST_F(ListViewTest, AShownItemDestroyedElsewhereIsAskedForAgainAndACloneIsNotTheViews) {
  Fill(10);
  world.Destroy(view.ShownItem(1)->GetGameObject());
  // Gives the destruction requested above its effect before the view looks at its items again.
  world.Step(0.0f);
  asked.clear();
  // The count is the same, yet the view still checks its rows and fills the gap left by row 1.
  view.SetItemCount(10);
  EXPECT_EQ(asked, (std::vector<int>{1}));
  EXPECT_EQ(Indices(view), (std::vector<int>{0, 1, 2}));
  GameObject& copy = world.Instantiate(view.ShownItem(0)->GetGameObject());
  ScrollItem* clone = copy.GetComponent<ScrollItem>();
  // The copied item starts unassigned, although the original is showing row 0.
  EXPECT_EQ(clone->ItemIndex(), -1);
  ReportCapture reports;
  view.Initialize(1, [clone](ListView&, int) { return clone; });
  EXPECT_TRUE(view.ShownItems().empty()) << "a clone was not made by the view";
}

TEST_F(ListViewTest, ScrollToItemPutsItsRowAtTheTop) {
  Fill(30);
  view.ScrollToItem(7);
  // 7 * 110 = 770, well below the furthest position of 3040, so no clamping interferes.
  EXPECT_FLOAT_EQ(view.ScrollPosition(), 770);
  EXPECT_EQ(Indices(view).front(), 7);
}

TEST_F(ListViewTest, AProviderThatChangesTheViewOrHandsForeignItemsIsRefused) {
  ReportCapture reports;
  GameObject& stranger = world.CreateGameObject("Stranger");
  // A ScrollItem that was added by hand and did not come from NewItem, which is what the view
  // checks for.
  auto& foreign = stranger.AddComponent<ScrollItem>();
  view.Initialize(5, [&](ListView&, int index) { return index == 1 ? &foreign : view.NewItem("Plain"); });
  // The refused row stays empty and the rows around it are filled as usual.
  EXPECT_EQ(Indices(view), (std::vector<int>{0, 2}));
  EXPECT_TRUE(reports.Contains(Severity::Warning, "did not make"));
  EXPECT_EQ(view.NewItem("Missing"), nullptr);
  EXPECT_TRUE(reports.Contains(Severity::Warning, "no item template \"Missing\""));
  // Scrolling from inside the provider would change the shown rows while they are being filled, so
  // the view throws, and the exception comes out of Initialize.
  EXPECT_THROW(view.Initialize(5, [](ListView& list, int) {
                 list.SetScrollPosition(10);
                 return nullptr;
               }),
               std::logic_error);
  // The exception must not leave the view believing that it is still being filled, or this call
  // would be refused as well.
  Fill(5);  // usable again afterwards
  EXPECT_EQ(Indices(view), (std::vector<int>{0, 1, 2}));
}

// Covers both ways of abandoning an item: returning nothing for rows 0 and 1, and throwing at row
// 2 after the item was made.
TEST_F(ListViewTest, ItemsAProviderAskedForButDidNotReturnGoBackToTheirPool) {
  EXPECT_THROW(view.Initialize(3,
                               [](ListView& list, int index) -> ScrollItem* {
                                 list.NewItem("Plain");
                                 if (index == 2) {
                                   throw std::runtime_error("the provider broke");
                                 }
                                 return nullptr;
                               }),
               std::runtime_error);
  EXPECT_TRUE(view.ShownItems().empty());
  // Three items and not one: those of rows 0 and 1 were not put back while the fill was still
  // running, otherwise the next NewItem would have reused them.
  EXPECT_EQ(view.PooledCount("Plain"), 3) << "not left active and out of every pool";
  Fill(3);
  // Rows 0 and 2 take two of the three pooled plain items, which leaves one.
  EXPECT_EQ(view.ShownItem(0)->Uses(), 2) << "handed out again";
  EXPECT_EQ(view.PooledCount("Plain"), 1);
}

TEST(GridViewTest, CellsAreAskedForWithRowAndColumnAndPlacedInRows) {
  test_support::ScopedProcessSettings settings;
  World world;
  auto& grid = world.CreateGameObject("Grid").AddComponent<GridView>();
  grid.AddItemTemplate("Cell", world.CreateGameObject("CellItem"));
  grid.SetColumnCount(3);
  grid.SetCellSize(50, 40);
  grid.SetSpacing(5);
  grid.SetViewportLength(80);
  struct Asked {
    int index, row, column;
    // Needed to compare the whole vector in one expectation, so a wrong row or column fails as
    // well as a wrong index.
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  grid.Initialize(10, [&](GridView& view, int index, int row, int column) {
    asked.push_back({index, row, column});
    return view.NewItem("Cell");
  });
  // Rows at 0 and 45 overlap 0..80.
  EXPECT_EQ(asked, (std::vector<Asked>{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {4, 1, 1}, {5, 1, 2}}));
  // Item 5 is row 1, column 2: x is 2 * (50 + 5) = 110 and y is one row of 40 + 5 below the top.
  ExpectNear(grid.ShownItem(5)->GetTransform().LocalPosition(), {110, -45, 0});
  EXPECT_FLOAT_EQ(grid.ContentLength(), 4 * 40 + 3 * 5);
  grid.SetScrollPosition(1000);
  // Ten cells in three columns make four rows and a content of 175. The viewport then covers
  // 95..175, which cuts into row 2 and includes row 3.
  EXPECT_FLOAT_EQ(grid.ScrollPosition(), 175 - 80);
  EXPECT_EQ(Indices(grid), (std::vector<int>{6, 7, 8, 9})) << "rows 2 and 3; the last row holds one cell";
  EXPECT_EQ(grid.ShownItem(9)->Row(), 3);
  EXPECT_EQ(grid.ShownItem(9)->Column(), 0);
  // Three rows make 130 pixels, so the position is clamped from 95 to 50. Row 1 ends at 85 and is
  // visible again, while the last row holds just cell 6.
  grid.SetItemCount(7);
  EXPECT_EQ(Indices(grid), (std::vector<int>{3, 4, 5, 6}));

  // Rounding up by adding the column count minus one before dividing would overflow an int here.
  grid.SetItemCount(INT_MAX);  // a script's count: rows are counted without overflow
  EXPECT_GT(grid.ContentLength(), 0.0f);
  grid.SetScrollPosition(grid.MaxScrollPosition());
  for (ScrollItem* item : grid.ShownItems()) {
    EXPECT_GE(item->ItemIndex(), 0);
    // INT_MAX / 3 leaves a remainder of 1, so there is one row more than the quotient, and the
    // last row's index equals the quotient.
    EXPECT_LT(item->Row(), (INT_MAX / 3) + 1);
  }
}

// A view laid out as a UI rectangle measures its viewport from its height
// unless a length is set by hand.
class MeasuredViewTest : public UiTest {};

// Follows the viewport length from measured, to set by hand, and back to measured.
TEST_F(MeasuredViewTest, TheViewportIsTheRectangleHeightUnlessSetByHand) {
  RectTransform& rect = MakeRect("Grid");
  // The height of 80 takes the place of a SetViewportLength call, which is left out on purpose.
  rect.SetSizeDelta({150, 80});
  auto& grid = rect.GetGameObject().AddComponent<GridView>();
  grid.AddItemTemplate("Cell", world.CreateGameObject("CellItem"));
  grid.SetColumnCount(3);
  grid.SetCellSize(50, 40);
  grid.SetSpacing(5);
  grid.Initialize(10, [](GridView& view, int, int, int) { return view.NewItem("Cell"); });
  EXPECT_FLOAT_EQ(grid.ViewportLength(), 80);
  EXPECT_EQ(Indices(grid), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "rows at 0 and 45 overlap 0..80";
  EXPECT_FLOAT_EQ(grid.MaxScrollPosition(), 175 - 80);

  rect.SetSizeDelta({150, 100});
  // The position does not change, but the call makes the view measure again. With a height of 100,
  // row 2 at 90 comes into view.
  grid.SetScrollPosition(0);
  EXPECT_EQ(Indices(grid), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "the new height, at the next refresh";
  grid.SetViewportLength(40);
  // Row 0 ends at 40 and row 1 starts at 45, so one row is left.
  EXPECT_EQ(Indices(grid), (std::vector<int>{0, 1, 2})) << "a length set by hand wins";
  grid.SetViewportLength(0);
  EXPECT_FLOAT_EQ(grid.ViewportLength(), 100) << "0 measures again";
}

}  // namespace
}  // namespace engine_test
