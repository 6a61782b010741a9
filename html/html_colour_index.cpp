/*
 * A hash table that finds a property record by its values, using linear probing over a
 * power-of-two number of slots. It holds plain pointers and does not free the records. A record's
 * values must not change while it is listed, because Remove hashes them again to find its slot.
 */
#include "html/html_colour_index.h"

#include "html/html_props.h"

namespace {

uint64_t Mix(uint64_t hash, uint64_t value) {
  hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
  // Folds high bits into the low ones, which pick the slot.
  return hash ^ (hash >> 29);
}

uint64_t Pair(uint32_t high, uint32_t low) { return static_cast<uint64_t>(high) << 32 | low; }

}  // namespace

// Must compare the same fields that HashOf mixes, or equal records could hash apart.
bool TIpHtmlColourIndex::SameValues(const TIpHtmlPropB& a, const TIpHtmlPropB& b) {
  return a.FontBaseline == b.FontBaseline && a.Alignment == b.Alignment && a.FontColor == b.FontColor &&
         a.VAlignment == b.VAlignment && a.LinkColor == b.LinkColor && a.VLinkColor == b.VLinkColor &&
         a.ALinkColor == b.ALinkColor && a.BgColor == b.BgColor && a.Preformatted == b.Preformatted &&
         a.NoBreak == b.NoBreak;
}

uint32_t TIpHtmlColourIndex::HashOf(const TIpHtmlPropB& v) {
  uint64_t hash = Mix(0, Pair(static_cast<uint32_t>(v.FontBaseline), static_cast<uint32_t>(v.FontColor)));
  hash = Mix(hash, Pair(static_cast<uint32_t>(v.LinkColor), static_cast<uint32_t>(v.VLinkColor)));
  hash = Mix(hash, Pair(static_cast<uint32_t>(v.ALinkColor), static_cast<uint32_t>(v.BgColor)));
  // Packs small values side by side: Alignment 2 and VAlignment 1 give 0x201, both flags set give
  // 3.
  hash = Mix(hash, Pair(static_cast<uint32_t>(v.Alignment) << 8 | static_cast<uint32_t>(v.VAlignment),
                        static_cast<uint32_t>(v.Preformatted) | static_cast<uint32_t>(v.NoBreak) << 1));
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

TIpHtmlPropB* TIpHtmlColourIndex::Find(const TIpHtmlPropB& values) const {
  if (size_ == 0) return nullptr;
  const uint32_t hash = HashOf(values);
  const size_t mask = capacity_ - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    // An empty slot ends the run; Add keeps some free, so the search ends.
    if (slot.record == nullptr) return nullptr;
    if (slot.hash == hash && SameValues(*slot.record, values)) return slot.record;
  }
}

void TIpHtmlColourIndex::Place(Slot slot) {
  const size_t mask = capacity_ - 1;
  size_t at = slot.hash & mask;
  while (slots_[at].record != nullptr) at = (at + 1) & mask;
  slots_[at] = slot;
}

void TIpHtmlColourIndex::Add(TIpHtmlPropB* record) {
  // Grows beyond three quarters full: with 16 slots the 12th record fits, the 13th doubles the
  // table.
  if ((size_ + 1) * 4 > capacity_ * 3) Grow();
  Place({record, HashOf(*record)});
  ++size_;
}

bool TIpHtmlColourIndex::Remove(const TIpHtmlPropB* record) {
  if (size_ == 0) return false;
  const size_t mask = capacity_ - 1;
  size_t at = HashOf(*record) & mask;
  // Matches by address, so another record with equal values stays.
  while (slots_[at].record != record) {
    if (slots_[at].record == nullptr) return false;
    at = (at + 1) & mask;
  }
  // Shift later entries of the run back so that no search stops early at the freed slot.
  size_t hole = at;
  for (size_t next = (hole + 1) & mask; slots_[next].record != nullptr; next = (next + 1) & mask) {
    const size_t home = slots_[next].hash & mask;
    // With the hole at 5 and an entry at 7, home 6 stays but home 5 moves. The second form handles
    // wrapping: hole 14, next 1, home 15 stays.
    const bool home_between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (home_between) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = {nullptr, 0};
  --size_;
  return true;
}

void TIpHtmlColourIndex::Grow() {
  std::unique_ptr<Slot[]> old = std::move(slots_);
  const size_t old_capacity = capacity_;
  capacity_ = capacity_ == 0 ? 16 : capacity_ * 2;
  slots_ = std::make_unique<Slot[]>(capacity_);
  for (size_t k = 0; k < old_capacity; ++k) {
    // Stored hashes are reused, but slots change with the new mask.
    if (old[k].record != nullptr) Place(old[k]);
  }
}
