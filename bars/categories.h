// The manager's categories: names that sort its items, each with the visibility of its
// items (ItemsVisibles) and whether it is listed for the user (Visibles). An item names
// its category by index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bars/bar_types.h"

class TdxBarManagerCategories {
 public:
  // Adds the category "Default" unless the manager is loading.
  explicit TdxBarManagerCategories(TdxBarManager* manager);

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Strings(int index) const;  // EListError outside
  void Put(int index, const std::string& name);
  int IndexOf(const std::string& name) const;  // without regard to case, -1 when none
  int Add(const std::string& name);
  // The items of the categories from `index` on move one index up first.
  void Insert(int index, const std::string& name);
  // Frees the category's items, moves later ones down; "Default" comes back when the list
  // would be empty.
  void Delete(int index);
  // The items of i and j change places.
  void Exchange(int i, int j);
  void Move(int current_index, int new_index);
  // Replaces the list (a form resource's Categories.Strings), items untouched.
  void SetStrings(const std::vector<std::string>& names);
  void Clear();

  TdxBarItemVisible ItemsVisibles(int index) const;  // ivAlways without a record, ivNever outside
  void SetItemsVisibles(int index, TdxBarItemVisible value);
  bool Visibles(int index) const;  // false outside
  void SetVisibles(int index, bool value);
  // The values a form resource gives, in category order; values outside 0..2 are ignored.
  void ReadItemsVisibles(const std::vector<int64_t>& values);
  void ReadVisibles(const std::vector<bool>& values);
  // The loaded ItemsVisibles values are applied (the manager's Loaded).
  void ApplyLoadedItemsVisibles();

 private:
  struct Record {
    TdxBarItemVisible items_visibles = TdxBarItemVisible::ivAlways;
    std::optional<TdxBarItemVisible> loaded;
    bool visibles = true;
  };
  struct Entry {
    std::string name;
    std::optional<Record> record;
  };
  void CheckIndex(int index) const;
  void SetItemsCategory(int from, int to);
  void Changed();

  TdxBarManager* manager_;
  std::vector<Entry> entries_;
  bool moving_ = false;
};
