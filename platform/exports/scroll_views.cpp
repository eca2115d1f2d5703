// Engine.ScrollItem, Engine.ScrollView, Engine.ListView and Engine.GridView.

#include <string>

#include "platform/engine/callback.hpp"
#include "platform/engine/scroll_view.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::GridView;
using engine::ListView;
using engine::ScrollItem;
using engine::ScrollView;
using engine::Vector2;

// Makes the scrolling components usable from scripts, so that a script can feed a list or grid
// with items and steer its position. ListView and GridView name ScrollView as their base, so the
// shared members are written once and each derived class adds its own Initialize and layout
// properties. Control runs both ways: a script calls Initialize with a count and a provider, and
// the view calls back through a native lambda to get the item for an index.
void RegisterScrollViewClasses() {
  ComponentClass<ScrollItem>("Engine.ScrollItem")
      .Base<engine::Component>()
      .Property("itemIndex", &ScrollItem::ItemIndex)
      .Property("row", &ScrollItem::Row)
      .Property("column", &ScrollItem::Column)
      .Property("templateName", &ScrollItem::TemplateName);
  // itemCount has a getter but no setter, so a script changes the count through SetItemCount;
  // scrollPosition and viewportLength can be assigned directly.
  ComponentClass<ScrollView>("Engine.ScrollView")
      .Base<engine::Component>()
      .Method("AddItemTemplate",
              [](ScrollView& self, std::string name, engine::GameObject& original) {
                self.AddItemTemplate(std::move(name), original);
              })
      .Method("NewItem", [](ScrollView& self, const std::string& name) { return self.NewItem(name); })
      .Property("itemCount", &ScrollView::ItemCount)
      .Method("SetItemCount", &ScrollView::SetItemCount)
      .Method("RefreshAllShownItems", &ScrollView::RefreshAllShownItems)
      .Property("scrollPosition", &ScrollView::ScrollPosition, &ScrollView::SetScrollPosition)
      .Property("maxScrollPosition", &ScrollView::MaxScrollPosition)
      .Property("viewportLength", &ScrollView::ViewportLength, &ScrollView::SetViewportLength)
      .Property("contentLength", &ScrollView::ContentLength)
      .Method("ScrollToItem", &ScrollView::ScrollToItem)
      .Method("GetShownItem", &ScrollView::ShownItem)
      .Property("shownItemCount", [](const ScrollView& self) { return static_cast<int>(self.ShownItems().size()); });
  ComponentClass<ListView>("Engine.ListView")
      .Base<ScrollView>()
      .Method("Initialize",
              [](ListView& self, int count, engine::Callback<engine::Handle<ScrollItem>(ListView*, int)> provider) {
                // The lambda captures the callback by value, so it holds its own copy after this
                // call has returned.
                self.Initialize(count, [provider](ListView& view, int index) {
                  // An empty callback yields a null item instead of being invoked. Get() turns the
                  // handle from the script into the raw pointer that the view works with.
                  return provider ? provider(&view, index).Get() : nullptr;
                });
              })
      .Property("itemLength", &ListView::ItemLength, &ListView::SetItemLength)
      .Property("spacing", &ListView::Spacing, &ListView::SetSpacing);
  // The cellSize getter builds a new Vector2 on each read, so changing x on the returned value
  // does not reach the grid; a script has to assign a whole vector.
  ComponentClass<GridView>("Engine.GridView")
      .Base<ScrollView>()
      .Method("Initialize",
              [](GridView& self, int count,
                 engine::Callback<engine::Handle<ScrollItem>(GridView*, int, int, int)> provider) {
                // Bridges the provider as ListView does, with row and column passed beside the
                // index, so the script need not work them out from columnCount.
                self.Initialize(count, [provider](GridView& view, int index, int row, int column) {
                  return provider ? provider(&view, index, row, column).Get() : nullptr;
                });
              })
      .Property("columnCount", &GridView::ColumnCount, &GridView::SetColumnCount)
      .Property("cellSize", [](const GridView& self) { return Vector2(self.CellWidth(), self.CellHeight()); },
                [](GridView& self, Vector2 size) { self.SetCellSize(size.x, size.y); })
      .Property("spacing", &GridView::Spacing, &GridView::SetSpacing);
}

}  // namespace

void RegisterScrollViews() {
  RegisterScrollViewClasses();
}

}  // namespace exports
