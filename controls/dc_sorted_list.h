// Pointer lists of the edit-control library: a plain list, and a list kept sorted by
// overridable comparisons with binary search.
#pragma once

#include <functional>
#include <memory>

#include "framework/lists.h"

// A plain pointer list; freeing it frees only the item array.
class TFastList : public TList {};

class TCustomSortedList : public TObject {
 public:
  TCustomSortedList();
  ~TCustomSortedList() override;

  TFastList& List() { return *list_; }
  int Count() const { return list_->Count(); }
  void* Items(int index) const { return list_->Items(index); }

  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool Sorted = true;

  // Sorted: binary search with CompareKey; else the first match of a linear scan. The
  // index is the match, or where the key would be inserted.
  bool Find(const void* key, int& index) const;
  int IndexOfKey(const void* key) const;  // -1 when absent
  // Sorted: binary search with CompareItems; else the plain position. -1 when absent.
  int IndexOf(const void* item) const;
  // Removes the item found as IndexOf finds it (through Delete); its index, or -1.
  int Remove(const void* item);
  // Inserts at the sorted place (appends when not Sorted). An equal item already there
  // is kept alone with dupIgnore (result -1) and raises EListError with dupError.
  int Add(void* item);

  // 0 when the item matches the key; the base compares the pointer values.
  virtual int CompareKey(const void* item, const void* key) const;
  virtual int CompareItems(const void* item1, const void* item2) const;
  virtual void Delete(int index);

 private:
  bool Search(const std::function<int(const void*)>& compare, int& index) const;
  std::unique_ptr<TFastList> list_;
};

// Sign of the difference of two pointer values.
int ComparePointers(const void* a, const void* b);
