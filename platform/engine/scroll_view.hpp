#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"

namespace engine {


// A shown item of a scroll view: the place it fills and the template it was
// made from.
class ScrollItem : public Cloneable<ScrollItem> {
 public:
  ScrollItem() = default;
  // A clone belongs to no view and fills no place.
  ScrollItem(const ScrollItem& other) : Cloneable(other) {}
  std::string_view TypeName() const noexcept override { return "ScrollItem"; }
  int ItemIndex() const noexcept { return index_; }
  int Row() const noexcept { return row_; }
  int Column() const noexcept { return column_; }
  const std::string& TemplateName() const noexcept { return template_name_; }
  // How many times the view has handed this item out.
  int Uses() const noexcept { return uses_; }

 private:
  friend class ScrollView;
  int index_ = -1;
  int row_ = -1;
  int column_ = -1;
  std::string template_name_;
  int uses_ = 0;
  const void* owner_ = nullptr;
};

// A vertical scroll view that shows only the items in its viewport
// (docs/engine.md, "Scroll views"). Items come from an item provider, which
// asks the view for a new item made from a named item template; items that
// scroll out of view go back to their template's pool and are handed out
// again. While the provider runs, the view refuses changes (std::logic_error).
class ScrollView : public Component {
 public:
  ScrollView() = default;
  ~ScrollView() override;
  std::string_view TypeName() const noexcept override { return "ScrollView"; }

  // A template is an object the view clones for new items; it is set
  // inactive. A second template of a name replaces the first.
  void AddItemTemplate(std::string name, GameObject& original);
  // Each object a template under its own name: what a scene template lists.
  void SetItemTemplates(const std::vector<GameObject*>& originals);
  // An item of the template: a recycled one when the pool has one, else a
  // clone under the view's object. Null (reported) for an unknown name.
  ScrollItem* NewItem(std::string_view template_name);

  int ItemCount() const noexcept { return item_count_; }
  // Keeps the scroll position (clamped to the new content), drops the shown
  // items past the count and asks for the ones that come into view; shown
  // items that stay are not asked for again.
  void SetItemCount(int count);
  // Asks again for every shown item (their content changed).
  void RefreshAllShownItems();

  // Pixels from the top of the content to the top of the viewport, kept
  // between 0 and the content length less the viewport length.
  float ScrollPosition() const noexcept { return position_; }
  void SetScrollPosition(float position);
  // Scrolls so the item's row starts at the top of the viewport (as far as
  // the content allows).
  void ScrollToItem(int index);
  // The length set by hand, or (none set, or 0) the height of the view's
  // RectTransform rect, read each time the view refreshes; 0 without either.
  float ViewportLength() const noexcept;
  void SetViewportLength(float length);
  float ContentLength() const noexcept;
  float MaxScrollPosition() const noexcept;

  // The shown items, by increasing index.
  std::vector<ScrollItem*> ShownItems() const;
  // The shown item at the index, or null.
  ScrollItem* ShownItem(int index) const;
  // Recycled items waiting in the template's pool.
  int PooledCount(std::string_view template_name) const;

 protected:
  // Rows and their height along the scroll axis.
  virtual int RowCount() const noexcept = 0;
  virtual float RowLength() const noexcept = 0;
  virtual float Spacing() const noexcept = 0;
  virtual int RowOf(int index) const noexcept = 0;
  virtual int ColumnOf(int index) const noexcept = 0;
  // Items of a row.
  virtual int FirstIndexOfRow(int row) const noexcept = 0;
  virtual int ItemsPerRow() const noexcept = 0;
  virtual float ColumnOffset(int column) const noexcept = 0;
  virtual ScrollItem* Provide(int index) = 0;
  // Drops the shown items and fills the viewport from the top.
  void Begin(int count);

 private:
  void Refresh(bool ask_again);
  // Items handed out during the refresh that no place took go back to their
  // pool (a provider that raised, or asked and returned another).
  void RecycleUnclaimed() noexcept;
  void Recycle(ScrollItem& item);
  bool IsOwn(const ScrollItem* item) const noexcept;
  void Place(ScrollItem& item, int index);

  int item_count_ = 0;
  float position_ = 0.0f;
  float viewport_ = 0.0f;
  std::map<std::string, Handle<GameObject>, std::less<>> templates_;
  std::map<std::string, std::vector<Handle<ScrollItem>>, std::less<>> pools_;
  std::map<int, Handle<ScrollItem>> shown_;
  std::vector<Handle<ScrollItem>> handed_out_;
  bool refreshing_ = false;
};

// Items in one column, each a row of the item length.
class ListView : public ScrollView {
 public:
  using ItemProvider = std::function<ScrollItem*(ListView& view, int index)>;
  std::string_view TypeName() const noexcept override { return "ListView"; }

  // Sets the provider and the count and fills the viewport from the top.
  void Initialize(int item_count, ItemProvider provider);
  float ItemLength() const noexcept { return item_length_; }
  void SetItemLength(float length);
  float Spacing() const noexcept override { return spacing_; }
  void SetSpacing(float spacing);

 protected:
  int RowCount() const noexcept override { return ItemCount(); }
  float RowLength() const noexcept override { return item_length_; }
  int RowOf(int index) const noexcept override { return index; }
  int ColumnOf(int /*index*/) const noexcept override { return 0; }
  int FirstIndexOfRow(int row) const noexcept override { return row; }
  int ItemsPerRow() const noexcept override { return 1; }
  float ColumnOffset(int /*column*/) const noexcept override { return 0.0f; }
  ScrollItem* Provide(int index) override { return provider_ ? provider_(*this, index) : nullptr; }

 private:
  ItemProvider provider_;
  float item_length_ = 100.0f;
  float spacing_ = 0.0f;
};

// Items in rows of a column count, left to right and then down.
class GridView : public ScrollView {
 public:
  using ItemProvider = std::function<ScrollItem*(GridView& view, int index, int row, int column)>;
  std::string_view TypeName() const noexcept override { return "GridView"; }

  void Initialize(int item_count, ItemProvider provider);
  int ColumnCount() const noexcept { return columns_; }
  // At least 1.
  void SetColumnCount(int columns);
  // Cell width and height; a cell's place is its column times the width plus
  // the spacing.
  void SetCellSize(float width, float height);
  float CellWidth() const noexcept { return cell_width_; }
  float CellHeight() const noexcept { return cell_height_; }
  float Spacing() const noexcept override { return spacing_; }
  void SetSpacing(float spacing);

 protected:
  // In 64 bits: a count near the int range must not overflow.
  int RowCount() const noexcept override {
    return static_cast<int>((static_cast<long long>(ItemCount()) + columns_ - 1) / columns_);
  }
  float RowLength() const noexcept override { return cell_height_; }
  int RowOf(int index) const noexcept override { return index / columns_; }
  int ColumnOf(int index) const noexcept override { return index % columns_; }
  int FirstIndexOfRow(int row) const noexcept override {
    return static_cast<int>(std::min<long long>(static_cast<long long>(row) * columns_, INT_MAX));
  }
  int ItemsPerRow() const noexcept override { return columns_; }
  float ColumnOffset(int column) const noexcept override { return column * (cell_width_ + spacing_); }
  ScrollItem* Provide(int index) override {
    return provider_ ? provider_(*this, index, RowOf(index), ColumnOf(index)) : nullptr;
  }

 private:
  ItemProvider provider_;
  int columns_ = 1;
  float cell_width_ = 100.0f;
  float cell_height_ = 100.0f;
  float spacing_ = 0.0f;
};

}  // namespace engine
