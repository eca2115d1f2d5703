/*
 * Keeps a vertical list or grid populated with just the items that overlap its viewport, reusing
 * clones through a pool per template. The changing calls adjust the count, position or lengths and
 * then run Refresh, which works out the visible index range, recycles items outside it, and asks
 * the subclass's Provide for the missing ones. Provide runs the user's callback, which normally
 * calls NewItem to take a pooled item or clone a template. One flag, refreshing_, marks a refresh
 * in progress, so a setter must release its own guard before calling Refresh.
 */
#include "platform/engine/scroll_view.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/rect_transform.hpp"
#include "platform/engine/report.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"

namespace engine {

namespace {

// Turns negative, NaN and infinite lengths into 0, so later arithmetic sees finite, non-negative
// values.
float Length(float value) noexcept {
  return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// Refreshing asks the provider, which may ask for new items but not change
// the view (it is midway): such a change throws std::logic_error.
class RefreshGuard {
 public:
  // When this throws, the destructor does not run, so the flag stays set for the outer guard that
  // owns it.
  explicit RefreshGuard(bool& flag) : flag_(flag) {
    if (flag_) {
      throw std::logic_error("a scroll view cannot change while it asks for items");
    }
    flag_ = true;
  }
  RefreshGuard(const RefreshGuard&) = delete;
  RefreshGuard& operator=(const RefreshGuard&) = delete;
  ~RefreshGuard() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

ScrollView::~ScrollView() = default;

void ScrollView::AddItemTemplate(std::string name, GameObject& original) {
  original.SetActive(false);
  // Held by handle, so a template destroyed later resolves to null and NewItem reports it instead
  // of cloning it.
  templates_[std::move(name)] = MakeHandle(&original);
}

void ScrollView::SetItemTemplates(const std::vector<GameObject*>& originals) {
  for (GameObject* original : originals) {
    if (original != nullptr) {
      AddItemTemplate(original->GetName(), *original);
    }
  }
}

ScrollItem* ScrollView::NewItem(std::string_view template_name) {
  auto pool = pools_.find(template_name);
  // Pooled items may have been destroyed while waiting; their dead handles are popped and dropped
  // until a live one turns up.
  while (pool != pools_.end() && !pool->second.empty()) {
    Handle<ScrollItem> handle = pool->second.back();
    pool->second.pop_back();
    if (ScrollItem* item = handle.Get()) {
      item->GetGameObject().SetActive(true);
      ++item->uses_;
      // During a refresh the item is noted, so RecycleUnclaimed can return it if no place takes
      // it. Outside a refresh it is not tracked.
      if (refreshing_) {
        handed_out_.push_back(handle);
      }
      return item;
    }
  }
  auto found = templates_.find(template_name);
  GameObject* original = found != templates_.end() ? found->second.Get() : nullptr;
  if (original == nullptr) {
    ReportWarning("scroll view \"" + GetGameObject().GetName() + "\" has no item template \"" +
                  std::string(template_name) + "\"");
    return nullptr;
  }
  GameObject& copy = GetWorld().Instantiate(*original, &GetTransform());
  auto* item = copy.GetComponent<ScrollItem>();
  // A template need not carry a ScrollItem; the clone gets one here, since pooling and placing
  // work through it.
  if (item == nullptr) {
    item = &copy.AddComponent<ScrollItem>();
  }
  item->template_name_ = std::string(template_name);
  // IsOwn compares this mark to reject items that came from elsewhere.
  item->owner_ = this;
  item->uses_ = 1;
  copy.SetActive(true);
  if (refreshing_) {
    handed_out_.push_back(MakeHandle(item));
  }
  return item;
}

void ScrollView::Begin(int count) {
  {
    // The inner scope ends the guard before Refresh, which takes the same flag and would throw if
    // it were still set.
    RefreshGuard guard(refreshing_);
    item_count_ = std::max(0, count);
    position_ = 0.0f;
  }
  Refresh(true);
}

void ScrollView::SetItemCount(int count) {
  {
    RefreshGuard guard(refreshing_);
    item_count_ = std::max(0, count);
    // A smaller count can shorten the content below the current position, so the position is
    // clamped again.
    position_ = std::clamp(position_, 0.0f, MaxScrollPosition());
  }
  Refresh(false);
}

void ScrollView::RefreshAllShownItems() {
  Refresh(true);
}

void ScrollView::SetScrollPosition(float position) {
  if (refreshing_) {
    throw std::logic_error("a scroll view cannot change while it asks for items");
  }
  // NaN and infinity go to the top, since clamping NaN would leave it NaN.
  position_ = std::isfinite(position) ? std::clamp(position, 0.0f, MaxScrollPosition()) : 0.0f;
  Refresh(false);
}

void ScrollView::ScrollToItem(int index) {
  if (index < 0 || index >= item_count_) {
    return;
  }
  // With 3 columns, cells 100 high and spacing 10, index 7 is in row 2 and scrolls to 220, before
  // SetScrollPosition clamps it.
  SetScrollPosition(static_cast<float>(RowOf(index)) * (RowLength() + Spacing()));
}

void ScrollView::SetViewportLength(float length) {
  {
    RefreshGuard guard(refreshing_);
    // An invalid or negative length becomes 0, which makes ViewportLength use the rect height
    // again.
    viewport_ = Length(length);
    position_ = std::clamp(position_, 0.0f, MaxScrollPosition());
  }
  Refresh(false);
}

float ScrollView::ViewportLength() const noexcept {
  if (viewport_ > 0.0f) {
    return viewport_;
  }
  GameObject* object = FindGameObject();
  auto* rect = object != nullptr ? dynamic_cast<const RectTransform*>(&object->GetTransform()) : nullptr;
  return rect != nullptr ? Length(rect->GetRect().height) : 0.0f;
}

float ScrollView::ContentLength() const noexcept {
  int rows = RowCount();
  // Spacing lies between rows, not after the last: 5 rows of 100 with spacing 10 give 540. The
  // zero-row case avoids a negative spacing term.
  return rows > 0 ? static_cast<float>(rows) * RowLength() + static_cast<float>(rows - 1) * Spacing() : 0.0f;
}

float ScrollView::MaxScrollPosition() const noexcept {
  return std::max(0.0f, ContentLength() - ViewportLength());
}

std::vector<ScrollItem*> ScrollView::ShownItems() const {
  std::vector<ScrollItem*> items;
  for (const auto& [index, handle] : shown_) {
    if (ScrollItem* item = handle.Get()) {
      items.push_back(item);
    }
  }
  return items;
}

ScrollItem* ScrollView::ShownItem(int index) const {
  auto found = shown_.find(index);
  return found != shown_.end() ? found->second.Get() : nullptr;
}

int ScrollView::PooledCount(std::string_view template_name) const {
  auto pool = pools_.find(template_name);
  if (pool == pools_.end()) {
    return 0;
  }
  // Counts live handles, because dead ones stay in the pool until NewItem pops them.
  return static_cast<int>(std::count_if(pool->second.begin(), pool->second.end(),
                                        [](const Handle<ScrollItem>& item) { return static_cast<bool>(item); }));
}

bool ScrollView::IsOwn(const ScrollItem* item) const noexcept {
  return item != nullptr && item->owner_ == this && item->FindGameObject() != nullptr;
}

void ScrollView::Recycle(ScrollItem& item) {
  if (item.FindGameObject() == nullptr) {
    return;  // destroyed with its object
  }
  item.index_ = item.row_ = item.column_ = -1;
  item.GetGameObject().SetActive(false);
  // The pool is chosen by the name stored when the item was cloned, so it goes back to items of
  // the same template name.
  pools_[item.template_name_].push_back(MakeHandle(&item));
}

void ScrollView::Place(ScrollItem& item, int index) {
  item.index_ = index;
  item.row_ = RowOf(index);
  item.column_ = ColumnOf(index);
  // Distance of the row below the viewport's top, negated for y because y grows upwards. With a
  // stride of 110 and position 250, row 2 has top -30 and so sits at y = 30, partly scrolled out.
  float top = static_cast<float>(item.row_) * (RowLength() + Spacing()) - position_;
  item.GetTransform().SetLocalPosition({ColumnOffset(item.column_), -top, 0.0f});
}

void ScrollView::RecycleUnclaimed() noexcept {
  // The list is moved out and cleared first, so a later refresh does not see these handles again.
  std::vector<Handle<ScrollItem>> handed = std::move(handed_out_);
  handed_out_.clear();
  for (const Handle<ScrollItem>& handle : handed) {
    ScrollItem* item = handle.Get();
    bool shown = std::any_of(shown_.begin(), shown_.end(),
                             [item](const auto& entry) { return entry.second.Get() == item; });
    if (item == nullptr || shown) {
      continue;
    }
    // This runs from a destructor, possibly during unwinding, so a failure on one item is reported
    // and the rest are still handled.
    try {
      Recycle(*item);
    } catch (const std::exception& error) {
      ReportError("scroll view \"" + GetGameObject().GetName() + "\" could not take back an item: " + error.what());
    }
  }
}

// With ask_again set, the shown items are recycled and requested anew; otherwise those still in
// range are kept and only moved.
void ScrollView::Refresh(bool ask_again) {
  RefreshGuard guard(refreshing_);
  handed_out_.clear();
  // Runs before the guard ends, on the way out of an exception too.
  struct Unclaimed {
    ScrollView& view;
    ~Unclaimed() { view.RecycleUnclaimed(); }
  } unclaimed{*this};
  // The rows that overlap the viewport.
  float stride = RowLength() + Spacing();
  int first_row = 0;
  int end_row = 0;
  // With no items or zero row length the range stays empty, which also keeps a zero stride out of
  // the divisions.
  if (item_count_ > 0 && RowLength() > 0.0f) {
    // In doubles: a row count near the int range is not a float.
    const double rows = RowCount();
    // With rows of 100 and spacing 10, position 250 and viewport 300 give floor(250/110) = 2 and
    // ceil(550/110) = 5, so rows 2, 3 and 4 show. Position 215 gives row 1, which ends at 210, so
    // the check below moves on to row 2.
    first_row = static_cast<int>(std::clamp(std::floor(double{position_} / stride), 0.0, rows));
    if (static_cast<float>(first_row) * stride + RowLength() <= position_) {
      ++first_row;  // the viewport starts in the spacing below it
    }
    float bottom = position_ + ViewportLength();
    end_row = static_cast<int>(std::clamp(std::ceil(double{bottom} / stride), 0.0, rows));
  }
  // The last grid row may be partly filled: 7 items in 3 columns make 3 rows, whose end index 9 is
  // cut to 7.
  int first = std::min(FirstIndexOfRow(first_row), item_count_);
  int end = std::min(FirstIndexOfRow(end_row), item_count_);

  // Recycling comes before asking, so items that leave the view can be handed out again in this
  // same refresh.
  for (auto it = shown_.begin(); it != shown_.end();) {
    ScrollItem* item = it->second.Get();
    bool keep = item != nullptr && item->FindGameObject() != nullptr && !ask_again && it->first >= first && it->first < end;
    if (!keep) {
      if (item != nullptr) {
        Recycle(*item);
      }
      it = shown_.erase(it);
    } else {
      Place(*item, it->first);
      ++it;
    }
  }
  for (int index = first; index < end; ++index) {
    if (shown_.contains(index)) {
      continue;
    }
    ScrollItem* item = Provide(index);
    // The place stays empty and, not being in shown_, is asked for again at the next refresh.
    if (item == nullptr) {
      continue;
    }
    // The second test catches a provider returning one item for two indexes, which would otherwise
    // move it away from its first place.
    if (!IsOwn(item) || std::any_of(shown_.begin(), shown_.end(),
                                    [item](const auto& entry) { return entry.second.Get() == item; })) {
      ReportWarning("scroll view \"" + GetGameObject().GetName() + "\" was given an item it did not make for " +
                    std::to_string(index));
      continue;
    }
    // Recorded as shown before placing, so RecycleUnclaimed leaves it alone.
    shown_[index] = MakeHandle(item);
    Place(*item, index);
  }
}

void ListView::Initialize(int item_count, ItemProvider provider) {
  provider_ = std::move(provider);
  Begin(item_count);
}

void ListView::SetItemLength(float length) {
  item_length_ = Length(length);
  // Passing the same count again clamps the position to the new content length and re-places the
  // kept items without asking for them anew.
  SetItemCount(ItemCount());
}

void ListView::SetSpacing(float spacing) {
  spacing_ = Length(spacing);
  SetItemCount(ItemCount());
}

void GridView::Initialize(int item_count, ItemProvider provider) {
  provider_ = std::move(provider);
  Begin(item_count);
}

void GridView::SetColumnCount(int columns) {
  // At least one column, because the row and column calculations divide by this value.
  columns_ = std::max(1, columns);
  SetItemCount(ItemCount());
}

void GridView::SetCellSize(float width, float height) {
  cell_width_ = Length(width);
  cell_height_ = Length(height);
  // A zero height shows no items, while a zero width affects just the column offsets.
  SetItemCount(ItemCount());
}

void GridView::SetSpacing(float spacing) {
  spacing_ = Length(spacing);
  SetItemCount(ItemCount());
}

}  // namespace engine
