// Rectangles of a page by position: each rectangle carries a key, and a point asks for the
// smallest key whose rectangle holds it. The page's height is cut into bands, and each band
// lists the rectangles that reach into it, by key; a hit test looks at one band only.
// Built once (after a layout), asked many times (every mouse move).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "html/html_geometry.h"

class THtmlAreaIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  void Clear();
  void Reserve(size_t count) { entries_.reserve(count); }
  // Adds a rectangle (an empty one is left out); Build arranges what was added.
  void Add(const THtmlRect& rect, uint32_t key);
  void Build();
  bool Empty() const { return entries_.empty(); }

  // The smallest key with a rectangle that holds `point` and for which `accept(key)` is
  // true (asked in ascending key order), or kNone.
  template <class Accept>
  uint32_t Find(THtmlPoint point, Accept accept) const {
    if (entries_.empty() || point.y < top_ || int64_t{point.y} >= bottom_) return kNone;
    size_t band = static_cast<size_t>((int64_t{point.y} - top_) >> band_shift_);
    uint32_t last_refused = kNone;
    for (uint32_t k = band_start_[band]; k < band_start_[band + 1]; ++k) {
      const Entry& e = entries_[band_entries_[k]];
      if (point.x < e.rect.left || point.x >= e.rect.right || point.y < e.rect.top || point.y >= e.rect.bottom) continue;
      if (e.key == last_refused) continue;
      if (accept(e.key)) return e.key;
      last_refused = e.key;
    }
    return kNone;
  }
  uint32_t Find(THtmlPoint point) const {
    return Find(point, [](uint32_t) { return true; });
  }

 private:
  struct Entry {
    THtmlRect rect;
    uint32_t key;
  };
  // Band registrations of every entry at a band height of 2^band_shift.
  uint64_t Registrations(unsigned band_shift) const;

  std::vector<Entry> entries_;
  int32_t top_ = 0;
  int64_t bottom_ = 0;
  unsigned band_shift_ = 0;  // bands are 2^band_shift_ high
  // Band b lists band_entries_[band_start_[b]] .. band_entries_[band_start_[b + 1] - 1].
  std::vector<uint32_t> band_start_;
  std::vector<uint32_t> band_entries_;
};
