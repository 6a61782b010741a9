// Collections own their items; an item knows its collection and its place in it.
#include <algorithm>

#include "framework/format.h"
#include "framework/lists.h"

namespace {

[[noreturn]] void RaiseIndex(int index) { throw EListError(Format("List index out of bounds (%d)", index)); }

}  // namespace

TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) collection->InsertItem(this);
}

// Deleting an item is enough to take it out of its collection; Delete and Clear rely on this.
TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

// The index is the final place, counted after the item is taken out: in A, B, C, moving A to 2
// gives B, C, A. The range is checked before the erase, so a bad index leaves the order unchanged.
void TCollectionItem::SetIndex(int index) {
  int current = Index();
  if (current < 0 || current == index) return;
  auto& items = collection_->items_;
  if (index < 0 || index >= static_cast<int>(items.size())) RaiseIndex(index);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  if (collection_->update_count_ == 0) collection_->Update(nullptr);
}

TCollection::TCollection(Factory factory) : factory_(std::move(factory)) {}

TCollection::~TCollection() {
  update_count_ = 1;  // no updates while going away
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseIndex(index);
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = factory_ ? factory_(this) : new TCollectionItem(this);
  // An item built with the collection has already inserted itself; inserting it again would give
  // it a second id.
  if (item && item->collection_ != this) InsertItem(item);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // Count() is allowed and means append. Checking before Add keeps a bad index from leaving an
  // extra item behind.
  if (index < 0 || index > Count()) RaiseIndex(index);
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  // Holds back the updates of the single deletions, so one follows at the end.
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_) {
    if (item->id_ == id) return item;
  }
  return nullptr;
}

void TCollection::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored and the count never drops below 0.
  if (update_count_ > 0 && --update_count_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  if (item->collection_) item->collection_->RemoveItem(item);
  items_.push_back(item);
  item->collection_ = this;
  // Ids count up and are not reused after a removal; an item moved from another collection gets a
  // new one.
  item->id_ = next_id_++;
  if (update_count_ == 0) Update(nullptr);
}

// Only unlinks the item; it is not freed here.
void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  if (update_count_ == 0) Update(nullptr);
}
