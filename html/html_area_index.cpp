#include "html/html_area_index.h"

#include <algorithm>

namespace {

// The first band height tried (a power of two): about a line of text.
constexpr unsigned kFirstBandShift = 4;

}  // namespace

void THtmlAreaIndex::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  band_start_.clear();
  band_start_.shrink_to_fit();
  band_entries_.clear();
  band_entries_.shrink_to_fit();
  top_ = 0;
  bottom_ = 0;
  band_shift_ = 0;
}

void THtmlAreaIndex::Add(const THtmlRect& rect, uint32_t key) {
  if (rect.IsEmpty()) return;
  entries_.push_back({rect, key});
}

uint64_t THtmlAreaIndex::Registrations(unsigned band_shift) const {
  uint64_t total = 0;
  for (const Entry& e : entries_) {
    total += static_cast<uint64_t>(((int64_t{e.rect.bottom} - 1 - top_) >> band_shift) - ((int64_t{e.rect.top} - top_) >> band_shift) + 1);
  }
  return total;
}

void THtmlAreaIndex::Build() {
  band_start_.clear();
  band_entries_.clear();
  if (entries_.empty()) return;
  auto by_key = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  // Mostly added in key order already.
  if (!std::is_sorted(entries_.begin(), entries_.end(), by_key)) std::stable_sort(entries_.begin(), entries_.end(), by_key);
  top_ = entries_.front().rect.top;
  bottom_ = entries_.front().rect.bottom;
  for (const Entry& e : entries_) {
    top_ = std::min(top_, e.rect.top);
    bottom_ = std::max<int64_t>(bottom_, e.rect.bottom);
  }
  // Bands no more than about two per rectangle, and a rectangle in few bands: tall
  // rectangles (pictures) widen the bands until the lists stay within a few times the
  // rectangles' number.
  const uint64_t n = entries_.size();
  const int64_t span = bottom_ - top_;
  band_shift_ = kFirstBandShift;
  while ((int64_t{1} << band_shift_) < span / static_cast<int64_t>(2 * n + 64) + 1) ++band_shift_;
  while ((int64_t{1} << band_shift_) < span && Registrations(band_shift_) > 4 * n) ++band_shift_;
  const size_t bands = static_cast<size_t>(((span - 1) >> band_shift_) + 1);
  band_start_.assign(bands + 1, 0);
  auto first_band = [&](const Entry& e) { return static_cast<size_t>((int64_t{e.rect.top} - top_) >> band_shift_); };
  auto last_band = [&](const Entry& e) { return static_cast<size_t>((int64_t{e.rect.bottom} - 1 - top_) >> band_shift_); };
  for (const Entry& e : entries_) {
    for (size_t b = first_band(e); b <= last_band(e); ++b) ++band_start_[b + 1];
  }
  for (size_t b = 0; b < bands; ++b) band_start_[b + 1] += band_start_[b];
  band_entries_.resize(band_start_[bands]);
  std::vector<uint32_t> filled(band_start_.begin(), band_start_.end() - 1);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    for (size_t b = first_band(entries_[i]); b <= last_band(entries_[i]); ++b) band_entries_[filled[b]++] = i;
  }
}
