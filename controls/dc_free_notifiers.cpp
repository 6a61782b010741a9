/*
 * Maps memory blocks to the callbacks to run when a block is reported freed. Adding, removing and
 * notifying all look the block up by its address in a sorted list. The list holds raw pointers but
 * owns the entries behind them: Delete frees one, while NotifyBlockFreed takes one over and frees
 * it after its walk.
 */
#include "controls/dc_free_notifiers.h"

#include <algorithm>

namespace {
const TFreeNotifiersList::Entry* AsEntry(const void* item) { return static_cast<const TFreeNotifiersList::Entry*>(item); }
}  // namespace

TFreeNotifiersList::~TFreeNotifiersList() {
  while (Count() > 0) Delete(Count() - 1);
}

int TFreeNotifiersList::CompareKey(const void* item, const void* key) const {
  return ComparePointers(AsEntry(item)->block, key);
}
int TFreeNotifiersList::CompareItems(const void* item1, const void* item2) const {
  return ComparePointers(AsEntry(item1)->block, AsEntry(item2)->block);
}

void TFreeNotifiersList::Delete(int index) {
  auto* entry = static_cast<Entry*>(Items(index));
  // Unlinked before it is freed, so the list never holds a dangling pointer.
  TCustomSortedList::Delete(index);
  delete entry;
}

TFreeNotifiersList::Entry* TFreeNotifiersList::FindEntry(const void* block) const {
  int index = IndexOfKey(block);
  return index < 0 ? nullptr : static_cast<Entry*>(Items(index));
}

void TFreeNotifiersList::AddNotifier(void* block, const TFreeNotifyEvent& notifier) {
  Entry* entry = FindEntry(block);
  if (!entry) {
    // The unique_ptr owns the entry until Add has returned, so an exception there does not leak
    // it.
    auto owned = std::make_unique<Entry>(Entry{block, {}});
    Add(owned.get());
    entry = owned.release();
  }
  entry->notifiers.push_back(notifier);
}

void TFreeNotifiersList::RemoveNotifier(void* block, const TFreeNotifyEvent& notifier) {
  int index = IndexOfKey(block);
  if (index < 0) return;
  auto* entry = static_cast<Entry*>(Items(index));
  auto& list = entry->notifiers;
  auto it = std::find(list.begin(), list.end(), notifier);
  if (it != list.end()) *it = TFreeNotifyEvent();  // emptied, not erased: a running walk keeps its place
  // From [A, B], removing A leaves [empty, B] and the entry stays; removing B as well leaves only
  // empty slots and the entry goes.
  if (std::all_of(list.begin(), list.end(), [](const TFreeNotifyEvent& e) { return !e; })) Delete(index);
}

void TFreeNotifiersList::NotifyBlockFreed(void* block) {
  if (Count() == 0) return;
  int index = IndexOfKey(block);
  if (index < 0) return;
  std::unique_ptr<Entry> entry(static_cast<Entry*>(Items(index)));
  // The base Delete only unlinks; this class's own would free the entry that the unique_ptr now
  // holds. With the entry out of the list, a notifier may register the same address anew without
  // touching this walk.
  TCustomSortedList::Delete(index);
  for (size_t i = 0; i < entry->notifiers.size(); ++i) {
    TFreeNotifyEvent notifier = entry->notifiers[i];
    if (notifier) notifier(block);
  }
}

TFreeNotifiersList& FreeNotifiers() {
  static TFreeNotifiersList list;
  return list;
}
