/*
 * Keeps pointers in order by binary search: Add, IndexOf and Remove go through CompareItems, Find
 * through CompareKey. Both comparisons must agree on the order, or Find misses items that Add
 * placed. Sorted is a plain switch: setting it does not reorder what the list already holds.
 */
#include "controls/dc_sorted_list.h"

#include <cstdint>

#include "framework/exceptions.h"

int ComparePointers(const void* a, const void* b) {
  // Compared, not subtracted: the difference of two pointers may not fit an int.
  auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TCustomSortedList::TCustomSortedList() : list_(std::make_unique<TFastList>()) {}
TCustomSortedList::~TCustomSortedList() = default;

int TCustomSortedList::CompareKey(const void* item, const void* key) const { return ComparePointers(item, key); }
int TCustomSortedList::CompareItems(const void* item1, const void* item2) const {
  return ComparePointers(item1, item2);
}
void TCustomSortedList::Delete(int index) { list_->Delete(index); }

// lo ends as the first equal item (dupAccept walks left past equals) or the insertion point.
bool TCustomSortedList::Search(const std::function<int(const void*)>& compare, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = compare(Items(mid));
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Puts lo past hi, which ends the loop on this match. With dupAccept the search goes on to
        // the left: in A B B C, seeking B hits index 1, then finds A smaller and stops with lo at
        // 1.
        if (Duplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

bool TCustomSortedList::Find(const void* key, int& index) const {
  if (Sorted) return Search([&](const void* item) { return CompareKey(item, key); }, index);
  for (int i = 0; i < Count(); ++i) {
    if (CompareKey(Items(i), key) == 0) {
      index = i;
      return true;
    }
  }
  index = Count();
  return false;
}

int TCustomSortedList::IndexOfKey(const void* key) const {
  int index = -1;
  return Find(key, index) ? index : -1;
}

int TCustomSortedList::IndexOf(const void* item) const {
  if (!Sorted) return list_->IndexOf(item);
  int index = -1;
  return Search([&](const void* other) { return CompareItems(other, item); }, index) ? index : -1;
}

int TCustomSortedList::Remove(const void* item) {
  int index = IndexOf(item);
  // Goes through the virtual Delete, so an override sees the removal.
  if (index >= 0) Delete(index);
  return index;
}

int TCustomSortedList::Add(void* item) {
  if (!Sorted) return list_->Add(item);
  int index = -1;
  // When nothing equal is found, index holds the insertion place used below.
  if (Search([&](const void* other) { return CompareItems(other, item); }, index)) {
    if (Duplicates == TDuplicates::dupIgnore) return -1;
    if (Duplicates == TDuplicates::dupError) throw EListError("List does not allow duplicates");
  }
  list_->Insert(index, item);
  return index;
}
