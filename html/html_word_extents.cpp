/*
 * Remembers word sizes in a hash table with linear probing, where Find, Add and Grow share the
 * search in SlotOf. Add makes room before it searches, so at least a quarter of the slots stay
 * free and every search ends. The empty word bypasses the table.
 */
#include "html/html_word_extents.h"

#include <string_view>

uint32_t TIpHtmlWordExtents::HashOf(TIpHtmlWordText word) { return word.hash(); }

size_t TIpHtmlWordExtents::SlotOf(TIpHtmlWordText word, uint32_t hash) const {
  const size_t mask = capacity_ - 1;
  // The top bits of the product pick the slot: FNV's low bits alone cluster.
  size_t at = static_cast<size_t>((uint64_t{hash} * 0x9E3779B97F4A7C15u) >> 32) & mask;
  for (;;) {
    const Slot& slot = slots_[at];
    // Words that share stored characters match by pointer alone; otherwise the hash filters out
    // most character comparisons.
    if (slot.word == nullptr || slot.word == word.data() ||
        (slot.hash == hash && std::string_view(TIpHtmlWordText(slot.word)) == std::string_view(word))) {
      return at;
    }
    at = (at + 1) & mask;
  }
}

const THtmlSize* TIpHtmlWordExtents::Find(TIpHtmlWordText word) const {
  if (word.empty()) return empty_known_ ? &empty_extent_ : nullptr;
  // Without this test a search before the first Add would read a table that does not exist yet.
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[SlotOf(word, HashOf(word))];
  return slot.word != nullptr ? &slot.extent : nullptr;
}

void TIpHtmlWordExtents::Add(TIpHtmlWordText word, THtmlSize extent) {
  if (word.empty()) {
    empty_known_ = true;
    empty_extent_ = extent;
    return;
  }
  // With 4 slots, a fourth word makes 16 > 12, so the table doubles first.
  if ((size_ + 1) * 4 > capacity_ * 3) {
    if (capacity_ >= kMaxSlots) return;  // full: later words are measured each time
    Grow();
  }
  const uint32_t hash = HashOf(word);
  Slot& slot = slots_[SlotOf(word, hash)];
  if (slot.word == nullptr) ++size_;
  slot = {word.data(), hash, extent};
}

void TIpHtmlWordExtents::Grow() {
  std::unique_ptr<Slot[]> old = std::move(slots_);
  const size_t old_capacity = capacity_;
  // Most fonts of a page measure a few words: the table starts small.
  capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
  slots_ = std::make_unique<Slot[]>(capacity_);
  for (size_t k = 0; k < old_capacity; ++k) {
    // The mask has changed, so each word is placed anew, using its stored hash.
    if (old[k].word != nullptr) slots_[SlotOf(TIpHtmlWordText(old[k].word), old[k].hash)] = old[k];
  }
}

void TIpHtmlWordExtents::clear() {
  slots_.reset();
  capacity_ = size_ = 0;
  empty_known_ = false;
}
