#include "widgets/editor_list_view.hpp"

namespace Brem {

engine::ScrollItem* EditorListView::OnUpdateGrid(engine::GridView& view, int index, int /*row*/,
                                                 int /*column*/) {
  return NewItem(view, index);
}

engine::ScrollItem* EditorListView::OnUpdateList(engine::ListView& view, int index) {
  return NewItem(view, index);
}

void EditorListView::Start() {
  // The views keep their providers: a provider outliving this component
  // gives no items rather than calling into it.
  const engine::Handle<EditorListView> self = engine::MakeHandle(this);
  if (engine::GridView* grid = gridView.Get()) {
    grid->Initialize(initCount, [self](engine::GridView& view, int index, int row, int column) {
      EditorListView* owner = self.Get();
      return owner != nullptr ? owner->OnUpdateGrid(view, index, row, column) : nullptr;
    });
  }
  if (engine::ListView* list = listView.Get()) {
    list->Initialize(initCount, [self](engine::ListView& view, int index) {
      EditorListView* owner = self.Get();
      return owner != nullptr ? owner->OnUpdateList(view, index) : nullptr;
    });
  }
}

engine::ScrollItem* EditorListView::NewItem(engine::ScrollView& view, int index) {
  if (index < 0 || itemName.empty()) {
    return nullptr;
  }
  return view.NewItem(itemName);
}

}  // namespace Brem
