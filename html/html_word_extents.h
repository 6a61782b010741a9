// The extents of words measured in one font, so that a word that recurs is measured once.
// Keyed by the document's stored words (compared by hash, then by their characters) in one
// open-addressed table of 24-byte slots, no string or node per word; at kMaxSlots slots it
// stops taking words once three quarters full, so a page of distinct words cannot make it
// grow further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "html/html_element.h"
#include "html/html_geometry.h"

class TIpHtmlWordExtents {
 public:
  static constexpr size_t kMaxSlots = 65536;

  // The extent remembered for `word`, or nullptr.
  const THtmlSize* Find(TIpHtmlWordText word) const;
  // Remembers `word`'s extent, unless the table is full; the word's characters must outlive
  // the table.
  void Add(TIpHtmlWordText word, THtmlSize extent);
  size_t size() const { return size_ + (empty_known_ ? 1 : 0); }
  void clear();

 private:
  struct Slot {
    const char* word;  // nullptr: a free slot
    uint32_t hash;
    THtmlSize extent;
  };
  static uint32_t HashOf(TIpHtmlWordText word);
  // The slot of `word`, or the free slot where it would go.
  size_t SlotOf(TIpHtmlWordText word, uint32_t hash) const;
  void Grow();
  std::unique_ptr<Slot[]> slots_;
  size_t capacity_ = 0, size_ = 0;
  // The empty word has no characters to point at.
  bool empty_known_ = false;
  THtmlSize empty_extent_;
};
