// Edit-control library benchmark: the sorted list's binary search beside the standard
// library's lower_bound on the same data, and filling a column list of the drop-downs
// (automatic column widths measured after every added item, or once under a redraw
// lock) beside the system's plain list box filled with the same items.
//
//   dc_lists_bench.exe
//
// Prints one line per measurement: <name> n=<items> ms=<time> [per_op_ns=<ns>]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "controls/dc_list_box.h"
#include "controls/dc_sorted_list.h"
#include "framework/form.h"
#include "framework/strings.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

constexpr int kSearchItems = 1000000;
constexpr int kLookups = 1000000;

void SortedListSearch() {
  TCustomSortedList list;
  std::vector<uintptr_t> values;
  values.reserve(kSearchItems);
  for (int i = 0; i < kSearchItems; ++i) values.push_back(static_cast<uintptr_t>(i) * 16 + 16);
  for (uintptr_t v : values) list.List().Add(reinterpret_cast<void*>(v));  // already in order
  uint32_t seed = 12345;
  std::vector<uintptr_t> keys;
  keys.reserve(kLookups);
  for (int i = 0; i < kLookups; ++i) {
    seed = seed * 1103515245 + 12345;
    keys.push_back(values[seed % kSearchItems] + ((seed >> 16) & 1 ? 0 : 8));  // half of them absent
  }
  int found = 0;
  double start = Seconds();
  for (uintptr_t key : keys) {
    int index = 0;
    found += list.Find(reinterpret_cast<void*>(key), index) ? 1 : 0;
  }
  double ours = Seconds() - start;
  int found_std = 0;
  start = Seconds();
  for (uintptr_t key : keys) {
    auto it = std::lower_bound(values.begin(), values.end(), key);
    found_std += it != values.end() && *it == key ? 1 : 0;
  }
  double peer = Seconds() - start;
  std::printf("sorted_list_find n=%d ms=%.1f per_op_ns=%.1f found=%d\n", kSearchItems, ours * 1e3, ours * 1e9 / kLookups,
              found);
  std::printf("std_lower_bound n=%d ms=%.1f per_op_ns=%.1f found=%d\n", kSearchItems, peer * 1e3,
              peer * 1e9 / kLookups, found_std);
}

std::string Item(int i) {
  return "Ordner " + IntToStr(i) + "|~" + IntToStr(i * 7 % 1000) + "~ Dateien|C:\\XP\\SPOOL\\" + IntToStr(i);
}

// The time to fill a new list box of the form, as the list comes.
template <class List, class Fill>
double TimeFill(TForm& form, bool column_mode, int count, Fill fill) {
  auto* list = new List(&form);
  list->SetParent(&form);
  if constexpr (std::is_same_v<List, TDCListBox>) list->SetColumnMode(column_mode);
  list->HandleNeeded();
  double start = Seconds();
  fill(*list, count);
  double elapsed = Seconds() - start;
  delete list;
  return elapsed;
}

void ColumnListFill(int count) {
  TForm form(nullptr);
  form.HandleNeeded();
  auto add = [](TListBox& list, int n) {
    for (int i = 0; i < n; ++i) list.Items().Add(Item(i));
  };
  auto add_locked = [](TListBox& list, int n) {
    ::SendMessageW(list.Handle(), WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < n; ++i) list.Items().Add(Item(i));
    ::SendMessageW(list.Handle(), WM_SETREDRAW, TRUE, 0);
  };
  std::printf("column_list_each n=%d ms=%.1f\n", count, TimeFill<TDCListBox>(form, true, count, add) * 1e3);
  std::printf("column_list_locked n=%d ms=%.1f\n", count, TimeFill<TDCListBox>(form, true, count, add_locked) * 1e3);
  std::printf("system_list_box n=%d ms=%.1f\n", count, TimeFill<TListBox>(form, false, count, add) * 1e3);
}

}  // namespace

int main() {
  SortedListSearch();
  for (int count : {100, 1000, 3000}) ColumnListFill(count);
  return 0;
}
