#include "html/html_word_extents.h"

#include <functional>
#include <string_view>

size_t TIpHtmlWordExtents::SlotOf(TIpHtmlWordText word) const {
  const std::string_view text = word;
  const size_t mask = capacity_ - 1;
  size_t at = std::hash<std::string_view>()(text) & mask;
  for (;;) {
    const Slot& slot = slots_[at];
    if (slot.word == nullptr || slot.word == word.data() || std::string_view(TIpHtmlWordText(slot.word)) == text) {
      return at;
    }
    at = (at + 1) & mask;
  }
}

const THtmlSize* TIpHtmlWordExtents::Find(TIpHtmlWordText word) const {
  if (word.empty()) return empty_known_ ? &empty_extent_ : nullptr;
  if (size_ == 0) return nullptr;
  const Slot& slot = slots_[SlotOf(word)];
  return slot.word != nullptr ? &slot.extent : nullptr;
}

void TIpHtmlWordExtents::Add(TIpHtmlWordText word, THtmlSize extent) {
  if (word.empty()) {
    empty_known_ = true;
    empty_extent_ = extent;
    return;
  }
  if (capacity_ != 0) {
    Slot& slot = slots_[SlotOf(word)];
    if (slot.word != nullptr) {
      slot.extent = extent;
      return;
    }
  }
  if ((size_ + 1) * 4 > capacity_ * 3) {
    if (capacity_ >= kMaxSlots) return;  // full: later words are measured each time
    Grow();
  }
  slots_[SlotOf(word)] = {word.data(), extent};
  ++size_;
}

void TIpHtmlWordExtents::Grow() {
  std::unique_ptr<Slot[]> old = std::move(slots_);
  const size_t old_capacity = capacity_;
  capacity_ = capacity_ == 0 ? 64 : capacity_ * 2;
  slots_ = std::make_unique<Slot[]>(capacity_);
  for (size_t k = 0; k < old_capacity; ++k) {
    if (old[k].word != nullptr) slots_[SlotOf(TIpHtmlWordText(old[k].word))] = old[k];
  }
}

void TIpHtmlWordExtents::clear() {
  slots_.reset();
  capacity_ = size_ = 0;
  empty_known_ = false;
}
