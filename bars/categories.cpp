/*
 * Keeps a bar manager's ordered category list and the category numbers of its items in step. Items
 * refer to a category by index, so inserting, deleting, exchanging or moving first renumbers the
 * items, then changes the entries, and then reports through Changed. An entry gets its visibility
 * record when a value is first set; until then the defaults apply. While the manager loads, item
 * visibility is only stored, and ApplyLoadedItemsVisibles later sends it through SetItemsVisibles,
 * which passes it to the items and hides or shows bars that become empty or filled.
 */
#include "bars/categories.h"

#include "bars/bar.h"
#include "bars/items.h"
#include "bars/manager.h"
#include "framework/format.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

TdxBarManagerCategories::TdxBarManagerCategories(TdxBarManager* manager) : manager_(manager) {
  // A null manager counts as not loading, so the default category is added then too.
  if (!manager_ || !manager_->IsLoading()) entries_.push_back({LoadResString(dxbar_strings::kDefaultCategory), {}});
}

void TdxBarManagerCategories::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", index));
}

const std::string& TdxBarManagerCategories::Strings(int index) const {
  CheckIndex(index);
  return entries_[static_cast<size_t>(index)].name;
}

void TdxBarManagerCategories::Put(int index, const std::string& name) {
  CheckIndex(index);
  entries_[static_cast<size_t>(index)].name = name;
  Changed();
}

int TdxBarManagerCategories::IndexOf(const std::string& name) const {
  // Add accepts duplicate names; the first match wins.
  for (int i = 0; i < Count(); ++i) {
    if (SameText(entries_[static_cast<size_t>(i)].name, name)) return i;
  }
  return -1;
}

int TdxBarManagerCategories::Add(const std::string& name) {
  entries_.push_back({name, {}});
  Changed();
  return Count() - 1;
}

void TdxBarManagerCategories::Changed() {
  if (manager_) manager_->CategoriesChanged();
}

// Every item of category `from` gets category `to`, without the range check of the
// item's setter (the list is being changed).
void TdxBarManagerCategories::SetItemsCategory(int from, int to) {
  if (!manager_) return;
  for (int i = 0; i < manager_->ItemCount(); ++i) {
    TdxBarItem* item = manager_->Items(i);
    if (item->Category() == from) item->SetCategoryDirect(to);
  }
}

void TdxBarManagerCategories::Insert(int index, const std::string& name) {
  // Unlike CheckIndex, this admits index == Count(), which appends.
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", index));
  if (!moving_) {
    // Works from the last category down so that no item shifts twice. With 3 categories and index
    // 1, items of 2 go to 3, then items of 1 go to 2; in rising order the items of 1 would be
    // carried on to 3.
    for (int c = Count() - 1; c >= index; --c) SetItemsCategory(c, c + 1);
  }
  entries_.insert(entries_.begin() + index, Entry{name, {}});
  Changed();
}

void TdxBarManagerCategories::Delete(int index) {
  CheckIndex(index);
  if (!moving_ && manager_) {
    // The items are gathered first, so the loop does not walk the manager's own list while items
    // are being deleted.
    std::vector<TdxBarItem*> doomed;
    manager_->GetAllItemsByCategory(index, doomed);
    for (TdxBarItem* item : doomed) delete item;
    // Rising order is needed here: after deleting 1 of 4 categories, 2 becomes 1 and then 3
    // becomes 2, each taking a number already vacated.
    for (int c = index + 1; c < Count(); ++c) SetItemsCategory(c, c - 1);
  }
  entries_.erase(entries_.begin() + index);
  if (!moving_ && entries_.empty()) entries_.push_back({LoadResString(dxbar_strings::kDefaultCategory), {}});
  Changed();
}

void TdxBarManagerCategories::Exchange(int i, int j) {
  CheckIndex(i);
  CheckIndex(j);
  if (i == j) return;
  if (manager_) {
    // Both groups are gathered before either changes; otherwise items just moved from i to j would
    // be found again under j and sent back.
    std::vector<TdxBarItem*> of_i, of_j;
    manager_->GetAllItemsByCategory(i, of_i);
    manager_->GetAllItemsByCategory(j, of_j);
    for (TdxBarItem* item : of_i) item->SetCategory(j);
    for (TdxBarItem* item : of_j) item->SetCategory(i);
  }
  // Name and record swap together, so the items stay with the same named category under its new
  // number.
  std::swap(entries_[static_cast<size_t>(i)], entries_[static_cast<size_t>(j)]);
  Changed();
}

void TdxBarManagerCategories::Move(int current_index, int new_index) {
  if (current_index == new_index) return;
  CheckIndex(current_index);
  CheckIndex(new_index);
  // A number outside the list where the moved items wait, so they do not mix with a neighbour's.
  // Moving 1 to 3 sends items of 1 to -1000, 2 to 1, 3 to 2, and finally -1000 to 3.
  constexpr int kAside = -1000;
  SetItemsCategory(current_index, kAside);
  if (current_index < new_index) {
    for (int c = current_index + 1; c <= new_index; ++c) SetItemsCategory(c, c - 1);
  } else {
    for (int c = current_index - 1; c >= new_index; --c) SetItemsCategory(c, c + 1);
  }
  SetItemsCategory(kAside, new_index);
  moving_ = true;
  Entry moved = entries_[static_cast<size_t>(current_index)];
  entries_.erase(entries_.begin() + current_index);
  // With the entry already taken out, new_index fits both directions: A B C D, moving 1 to 3,
  // becomes A C D and then A C D B.
  entries_.insert(entries_.begin() + new_index, moved);
  moving_ = false;
  Changed();
}

void TdxBarManagerCategories::SetStrings(const std::vector<std::string>& names) {
  // The visibility records go with the old entries, so stored visibility must be read after the
  // names.
  entries_.clear();
  for (const std::string& name : names) entries_.push_back({name, {}});
  Changed();
}

void TdxBarManagerCategories::Clear() {
  // Unlike Delete, this leaves the list empty, without a default category, and the items keep
  // their numbers.
  entries_.clear();
  Changed();
}

TdxBarItemVisible TdxBarManagerCategories::ItemsVisibles(int index) const {
  if (index < 0 || index >= Count()) return TdxBarItemVisible::ivNever;
  // A value still waiting in the record's loaded field is not reported here.
  const auto& record = entries_[static_cast<size_t>(index)].record;
  return record ? record->items_visibles : TdxBarItemVisible::ivAlways;
}

bool TdxBarManagerCategories::Visibles(int index) const {
  if (index < 0 || index >= Count()) return false;
  const auto& record = entries_[static_cast<size_t>(index)].record;
  return record ? record->visibles : true;
}

void TdxBarManagerCategories::SetVisibles(int index, bool value) {
  if (index < 0 || index >= Count()) return;
  auto& record = entries_[static_cast<size_t>(index)].record;
  // A category without its record is listed.
  if (!record) record.emplace();
  if (record->visibles == value) return;
  record->visibles = value;
  if (manager_) manager_->DesignerModified();
}

void TdxBarManagerCategories::SetItemsVisibles(int index, TdxBarItemVisible value) {
  if (index < 0 || index >= Count()) return;
  auto& record = entries_[static_cast<size_t>(index)].record;
  TdxBarItemVisible old = ItemsVisibles(index);
  if (!record) record.emplace();
  // During loading the value is parked and the items are left alone.
  if (manager_ && manager_->IsLoading()) {
    record->loaded = value;
    return;
  }
  record->items_visibles = value;
  if (!manager_) return;
  TdxBars& bars = manager_->Bars();
  // Indexed by bar position again below, so the set of bars must not change in between.
  std::vector<bool> empty_before(static_cast<size_t>(bars.Count()));
  bool auto_hide = manager_->AutoHideEmptyBars() && !manager_->IsDesigning();
  if (auto_hide) {
    for (int i = 0; i < bars.Count(); ++i) {
      empty_before[static_cast<size_t>(i)] = bars.Items(i)->ItemLinks().VisibleItemCount() == 0;
    }
  }
  // The earlier lock state is put back on both ways out, so a caller's own lock survives this
  // call.
  bool locked = manager_->LockUpdate();
  manager_->SetLockUpdate(true);
  auto restore = [&] { manager_->SetLockUpdate(locked); };
  try {
    std::vector<TdxBarItem*> items;
    manager_->GetAllItemsByCategory(index, items);
    if (value == TdxBarItemVisible::ivAlways) {
      for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Only items that still follow the category's old value change; an item set differently on
        // its own keeps its value.
        if ((*it)->Visible() == old) (*it)->SetVisible(value);
      }
    } else {
      for (TdxBarItem* item : items) {
        if (item->Visible() == old) item->SetVisible(value);
      }
    }
    if (auto_hide) {
      for (int i = 0; i < bars.Count(); ++i) {
        TdxBar* bar = bars.Items(i);
        bool empty_now = bar->ItemLinks().VisibleItemCount() == 0;
        if (value == TdxBarItemVisible::ivNever && empty_now && !empty_before[static_cast<size_t>(i)]) {
          bar->SetVisible(false);
          // The mark lets a later ivAlways bring this bar back, while a bar closed without the
          // mark stays closed.
          bar->HiddenBecauseEmpty = true;
        } else if (value == TdxBarItemVisible::ivAlways && !empty_now && bar->HiddenBecauseEmpty) {
          bar->SetVisible(true);
          bar->HiddenBecauseEmpty = false;
        }
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (old != value) manager_->DesignerModified();
}

void TdxBarManagerCategories::ReadItemsVisibles(const std::vector<int64_t>& values) {
  for (size_t i = 0; i < values.size() && static_cast<int>(i) < Count(); ++i) {
    // A skipped value still uses up its position: {0, 7, 1} sets categories 0 and 2 and leaves 1
    // as it was.
    if (values[i] < 0 || values[i] > 2) continue;
    SetItemsVisibles(static_cast<int>(i), static_cast<TdxBarItemVisible>(values[i]));
  }
}

void TdxBarManagerCategories::ReadVisibles(const std::vector<bool>& values) {
  for (size_t i = 0; i < values.size() && static_cast<int>(i) < Count(); ++i) SetVisibles(static_cast<int>(i), values[i]);
}

void TdxBarManagerCategories::ApplyLoadedItemsVisibles() {
  for (int i = 0; i < Count(); ++i) {
    auto& record = entries_[static_cast<size_t>(i)].record;
    if (!record || !record->loaded) continue;
    TdxBarItemVisible value = *record->loaded;
    // Cleared first so the value is applied once. The manager must have finished loading, or
    // SetItemsVisibles would park it again.
    record->loaded.reset();
    SetItemsVisibles(i, value);
  }
}
