// TList: a list of untyped pointers with checked indexes.
#include <algorithm>

#include "framework/format.h"
#include "framework/lists.h"

namespace {

[[noreturn]] void RaiseIndex(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

}  // namespace

void* TList::Items(int index) const {
  // First() and Last() come through here too, so on an empty list they raise with index 0 and -1.
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TList::SetItem(int index, void* item) {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  items_[static_cast<size_t>(index)] = item;
}

int TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count() is valid here and appends.
  if (index < 0 || index > Count()) RaiseIndex(index);
  items_.insert(items_.begin() + index, item);
}

// Drops the pointer and closes the gap. What it points to is not freed, because the list does not
// own its items.
void TList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  items_.erase(items_.begin() + index);
}

// Takes out the first match; later duplicates of the pointer stay.
int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TList::IndexOf(const void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) RaiseIndex(index1);
  // Both indexes are checked before the swap, so a bad one leaves the list as it was.
  if (index2 < 0 || index2 >= Count()) RaiseIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int current_index, int new_index) {
  if (current_index == new_index) return;
  if (new_index < 0 || new_index >= Count()) RaiseIndex(new_index);
  // Items() checks current_index before anything is erased. new_index is the item's final place:
  // in A B C D, Move(0, 2) erases to B C D and inserts to B C A D.
  void* item = Items(current_index);
  items_.erase(items_.begin() + current_index);
  items_.insert(items_.begin() + new_index, item);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::SetCapacity(int capacity) {
  // Capacity may not go below the item count, and reserve does not shrink, so a smaller valid
  // value changes nothing.
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", capacity));
  items_.reserve(static_cast<size_t>(capacity));
}

void TList::Sort(const std::function<int(void*, void*)>& compare) {
  // compare must order items consistently, as the sort requires; its negative result serves as
  // "less than".
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}
