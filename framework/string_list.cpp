// TStringList: lines with objects, sorted or not, and name=value access.
#include <algorithm>

#include "framework/char_case.h"
#include "framework/format.h"
#include "framework/lists.h"
#include "framework/strings.h"

namespace {

// Keeps a list of text lines, each paired with an object pointer, and finds them by text, by
// object or by the name before '='. Sort, Find and the name lookup all go through Compare, so one
// case setting governs them. While the list is sorted, AddObject lets the binary search in Find
// choose the place, and Put and InsertObject refuse to run. Edits report through Changed, which
// stays silent while the update count is above zero, and EndUpdate reports once when the count
// returns to zero.
[[noreturn]] void RaiseIndex(int index) { throw EStringListError(Format("List index out of bounds (%d)", index)); }
[[noreturn]] void RaiseSorted() { throw EStringListError("Operation not allowed on sorted string list"); }

// Case-insensitive order over the cp1252 letters, the same for sorting and searching.
int CompareFolded(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    // Compared as unsigned bytes, so letters above 0x7F sort after the ASCII ones even where char
    // is signed.
    auto ca = static_cast<unsigned char>(AnsiUpperChar(a[i]));
    auto cb = static_cast<unsigned char>(AnsiUpperChar(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // With an equal common part the shorter text comes first, so "ab" sorts before "abc".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

TStringList::~TStringList() {
  if (OwnsObjects) {
    // The slot is set to null before the delete runs, so a destructor that looks at the list does
    // not meet a pointer to itself.
    for (Item& item : items_) FreeObject(std::exchange(item.object, nullptr));
  }
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  return case_sensitive_ ? CompareStr(a, b) : CompareFolded(a, b);
}

void TStringList::Changed() {
  if (update_count_ == 0 && OnChange) OnChange(this);
}

void TStringList::FreeObject(TObject* object) { delete object; }

void TStringList::EndUpdate() {
  // Update blocks nest: with a count of 2 the first call only lowers it to 1 and the second fires
  // the event. A call without a matching BeginUpdate does nothing.
  if (update_count_ > 0 && --update_count_ == 0) Changed();
}

const std::string& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& text) {
  // A new text in a fixed place could break the order that Find depends on.
  if (sorted_) RaiseSorted();
  if (index < 0 || index >= Count()) RaiseIndex(index);
  items_[static_cast<size_t>(index)].text = text;
  Changed();
}

TObject* TStringList::Objects(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  TObject*& slot = items_[static_cast<size_t>(index)].object;
  // Storing the same pointer again must not free it, or the slot would be left pointing at a
  // deleted object.
  if (OwnsObjects && slot != object) FreeObject(slot);
  slot = object;
  Changed();
}

int TStringList::Add(const std::string& text) { return AddObject(text, nullptr); }

int TStringList::Add(std::string&& text) {
  // A sorted list has to search for the place, so it takes the copying path. Otherwise the text is
  // moved to the end.
  if (sorted_) return AddObject(text, nullptr);
  items_.push_back(Item{std::move(text), nullptr});
  Changed();
  return Count() - 1;
}

int TStringList::AddObject(const std::string& text, TObject* object) {
  // Count() is the append position for an unsorted list. In a sorted one Find replaces it with the
  // first equal line or, when there is none, the insertion point, so an accepted duplicate goes in
  // front of its equals.
  int index = Count();
  if (sorted_) {
    if (Find(text, index)) {
      if (Duplicates == TDuplicates::dupIgnore) return index;
      if (Duplicates == TDuplicates::dupError) throw EStringListError("String list does not allow duplicates");
    }
  }
  items_.insert(items_.begin() + index, Item{text, object});
  Changed();
  return index;
}

void TStringList::Insert(int index, const std::string& text) { InsertObject(index, text, nullptr); }

void TStringList::InsertObject(int index, const std::string& text, TObject* object) {
  if (sorted_) RaiseSorted();
  // Unlike in the other index checks, Count() itself is valid here and appends.
  if (index < 0 || index > Count()) RaiseIndex(index);
  items_.insert(items_.begin() + index, Item{text, object});
  Changed();
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  TObject* object = items_[static_cast<size_t>(index)].object;
  items_.erase(items_.begin() + index);
  // The entry is already out of the list when its object is destroyed, so a destructor that reads
  // the list sees it without that line.
  if (OwnsObjects) FreeObject(object);
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  std::vector<Item> old;
  // The lines are swapped out first, so the list is already empty while the objects are being
  // destroyed.
  old.swap(items_);
  if (OwnsObjects) {
    for (Item& item : old) FreeObject(item.object);
  }
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) RaiseIndex(index1);
  if (index2 < 0 || index2 >= Count()) RaiseIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int current_index, int new_index) {
  if (current_index == new_index) return;
  if (sorted_) RaiseSorted();
  if (current_index < 0 || current_index >= Count()) RaiseIndex(current_index);
  if (new_index < 0 || new_index >= Count()) RaiseIndex(new_index);
  Item item = std::move(items_[static_cast<size_t>(current_index)]);
  items_.erase(items_.begin() + current_index);
  // new_index is the place in the finished list, because the insert comes after the erase: moving
  // 0 to 2 in a, b, c leaves b, c, then gives b, c, a.
  items_.insert(items_.begin() + new_index, std::move(item));
  Changed();
}

int TStringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (Compare(items_[i].text, text) == 0) return static_cast<int>(i);
  }
  return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    const std::string& line = items_[i].text;
    size_t eq = line.find('=');
    // Lines without '=' are skipped, and "=x" matches an empty name. The scan is linear even when
    // sorted, and the first match wins.
    if (eq != std::string::npos && Compare(std::string_view(line).substr(0, eq), name) == 0) return static_cast<int>(i);
  }
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].object == object) return static_cast<int>(i);
  }
  return -1;
}

// The first of equal entries when duplicates are accepted.
bool TStringList::Find(std::string_view text, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)].text, text);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // An equal entry also lowers hi, so the search goes on to the left and lo ends on the first
      // equal line. For "b" in a, b, b, c: mid 1 is equal and hi becomes 0, mid 0 is smaller and
      // lo becomes 1, which is the result. Without a match lo is the insertion point.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TStringList::AddStrings(const TStringList& other) {
  BeginUpdate();
  std::vector<Item> copy = other.items_;  // other may be this list
  // Goes through AddObject, so sorting and the Duplicates setting apply to each line.
  for (const Item& item : copy) AddObject(item.text, item.object);
  EndUpdate();
}

void TStringList::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TStringList*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Clear below would otherwise empty the source as well.
  if (other == this) return;
  BeginUpdate();
  Clear();
  for (const Item& item : other->items_) {
    items_.push_back(item);
  }
  // The lines were appended in source order without a search, so the order is restored once here.
  // Duplicates is not consulted on this path.
  if (sorted_) Sort();
  EndUpdate();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // The lines must be in order before the flag is set, since Find trusts the order whenever
  // sorted_ is true.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == case_sensitive_) return;
  case_sensitive_ = value;
  // The case setting changes what Compare returns, so the old order could make the binary search
  // miss lines.
  if (sorted_) Sort();
}

void TStringList::Sort() {
  // Stable, so lines that compare equal keep their relative order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
  Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // The comparison sees the list by index, so sort an index permutation.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  // Items are moved only after sorting is done, because the comparison reads them in place. For c,
  // a, b in alphabetical order the permutation is 1, 2, 0.
  for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
  items_.swap(sorted);
  Changed();
}

std::string TStringList::Names(int index) const {
  const std::string& line = Strings(index);
  size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::Values(std::string_view name) const {
  int index = IndexOfName(name);
  // A missing name and a name with an empty value both give "". IndexOfName tells them apart.
  return index < 0 ? std::string() : ValueFromIndex(index);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = Strings(index);
  size_t eq = line.find('=');
  // Only the first '=' separates, so "a=b=c" has the value "b=c".
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// An empty value removes the line.
void TStringList::SetValue(std::string_view name, const std::string& value) {
  int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string line = std::string(name) + "=" + value;
  if (index < 0) {
    Add(line);
  } else if (sorted_) {
    // Keeps the sorted order: the name is unchanged, so the place is too.
    items_[static_cast<size_t>(index)].text = line;
    Changed();
  } else {
    Put(index, line);
  }
}

void TStringList::SetCapacity(int capacity) {
  // Only reserves room. A capacity at or below Count() is ignored, so lines are never dropped.
  if (capacity > Count()) items_.reserve(static_cast<size_t>(capacity));
}
