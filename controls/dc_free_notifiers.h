// Notifiers told when a watched memory block is freed. The registry is kept sorted by
// block address; NotifyBlockFreed is the step a freeing routine runs after the block is
// gone. The program registers no notifier and its allocator is the C++ one, which is not
// replaced: nothing calls NotifyBlockFreed in the running program.
#pragma once

#include <memory>
#include <vector>

#include "controls/dc_sorted_list.h"
#include "framework/events.h"

using TFreeNotifyEvent = TEvent<void*>;

class TFreeNotifiersList : public TCustomSortedList {
 public:
  // One watched block and its notifiers.
  struct Entry {
    void* block;
    std::vector<TFreeNotifyEvent> notifiers;
  };
  ~TFreeNotifiersList() override;

  int CompareKey(const void* item, const void* key) const override;
  int CompareItems(const void* item1, const void* item2) const override;
  // Frees the entry at index.
  void Delete(int index) override;

  Entry* FindEntry(const void* block) const;
  void AddNotifier(void* block, const TFreeNotifyEvent& notifier);
  void RemoveNotifier(void* block, const TFreeNotifyEvent& notifier);
  // Removes the block's entry and calls its notifiers with the block address. A
  // notifier that removes itself or others meanwhile does not make the walk skip one.
  void NotifyBlockFreed(void* block);
};

// The process's registry (created on first use).
TFreeNotifiersList& FreeNotifiers();
