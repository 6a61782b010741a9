/*
 * Open addressing with linear probing: a search starts at the slot derived from the tag and walks
 * on until an empty slot ends it. Insert and Reserve keep at least half the slots empty, so that
 * the walk ends.
 */
#include "engine/dupe_index.h"

#include "framework/exceptions.h"

void TDupeIndex::Clear() {
  slots_.clear();
  mask_ = 0;
  count_ = 0;
  used_ = 0;
}

void TDupeIndex::Reserve(size_t count) {
  if ((count + 1) * 2 > slots_.size()) Rebuild(count);
}

// A table at most half full for capacity positions, the live positions moved over.
void TDupeIndex::Rebuild(size_t capacity) {
  size_t size = 64;
  while (size < (capacity + 1) * 2) size *= 2;
  std::vector<Slot> old(size, Slot{0, kEmpty});
  old.swap(slots_);
  mask_ = size - 1;
  used_ = count_;
  for (const Slot& slot : old) {
    if (slot.position < kFirstPosition) continue;
    size_t i = Home(slot.tag);
    while (slots_[i].position != kEmpty) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

void TDupeIndex::Insert(uint64_t hash, uint32_t position) {
  if (position >= UINT32_MAX - kFirstPosition) throw ERangeError("Duplicate index full");
  // Deleted slots count too, as searches must walk over them. With 64 slots and no deletions the
  // 33rd insert finds 66 > 64 and rebuilds for 65 positions, giving 256 slots.
  if ((used_ + 1) * 2 > slots_.size()) Rebuild(count_ * 2 + 1);
  const uint32_t tag = Tag(hash);
  size_t i = Home(tag);
  while (slots_[i].position != kEmpty) i = (i + 1) & mask_;
  slots_[i] = Slot{tag, position + kFirstPosition};
  ++count_;
  ++used_;
}

void TDupeIndex::Erase(uint64_t hash, uint32_t position) {
  if (slots_.empty()) return;
  const uint32_t wanted = position + kFirstPosition;
  for (size_t i = Home(Tag(hash));; i = (i + 1) & mask_) {
    if (slots_[i].position == kEmpty) return;
    if (slots_[i].position == wanted) {
      // Marked, not emptied: an empty slot would cut off entries placed further along the run.
      slots_[i].position = kDeleted;
      --count_;
      return;
    }
  }
}
