#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/scroll_view.hpp"

namespace Brem {

// Fills a grid view and a list view with initCount copies of the item
// template itemName, so a screen shows sample content.
class EditorListView : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "EditorListView"; }

  // The item providers: none for a negative index or an empty itemName,
  // otherwise a new item of the view made from the template itemName.
  engine::ScrollItem* OnUpdateGrid(engine::GridView& view, int index, int row, int column);
  engine::ScrollItem* OnUpdateList(engine::ListView& view, int index);

  engine::Handle<engine::GridView> gridView;
  engine::Handle<engine::ListView> listView;
  std::string itemName;
  int initCount = 0;

 protected:
  // Initialises each view that is set with initCount items.
  void Start() override;

 private:
  engine::ScrollItem* NewItem(engine::ScrollView& view, int index);
};

}  // namespace Brem
