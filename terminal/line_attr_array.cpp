/*
 * Holds one size byte per buffer row and translates screen rows to array positions counted from
 * the bottom. Follow first matches the array to the buffer's current row count, and the row-based
 * methods call it before they compute an index. The buffer is held by reference, so it must
 * outlive this object.
 */
#include "terminal/line_attr_array.h"

#include <algorithm>

#include "terminal/terminal_buffer.h"

TIpLineAttrArray::TIpLineAttrArray(TIpTerminalBuffer& buffer) : buffer_(buffer) { Follow(); }

void TIpLineAttrArray::Follow() {
  const size_t wanted = static_cast<size_t>(buffer_.SVRowCount());
  if (attrs_.size() == wanted) return;
  std::vector<uint8_t> resized(wanted, 0);
  const size_t kept = std::min(wanted, attrs_.size());
  // Both ranges end at the last element: growing from 24 to 30 rows puts six zeros in front, and
  // shrinking drops entries from the front.
  std::copy(attrs_.end() - static_cast<std::ptrdiff_t>(kept), attrs_.end(), resized.end() - static_cast<std::ptrdiff_t>(kept));
  attrs_ = std::move(resized);
}

int TIpLineAttrArray::Index(int row) const {
  // With 100 entries and 24 screen rows, row 1 maps to 76, row 24 to 99 and row -75 to 0. The
  // 64-bit sum keeps extreme rows from overflowing.
  const int64_t index = static_cast<int64_t>(row) + static_cast<int64_t>(attrs_.size()) - buffer_.RowCount() - 1;
  return index >= 0 && index < static_cast<int64_t>(attrs_.size()) ? static_cast<int>(index) : -1;
}

uint8_t TIpLineAttrArray::GetLineAttr(int row) {
  Follow();
  const int index = Index(row);
  return index < 0 ? 0 : attrs_[static_cast<size_t>(index)];
}

void TIpLineAttrArray::SetLineAttr(int row, uint8_t value) {
  Follow();
  const int index = Index(row);
  if (index >= 0) attrs_[static_cast<size_t>(index)] = value;
}

void TIpLineAttrArray::ScrollLineAttrs(int count, int first_row, int last_row) {
  Follow();
  if (count == 0) return;
  if (first_row > last_row) std::swap(first_row, last_row);
  // The same shift as in Index, but the band is clipped to the array instead of rejected.
  const int64_t offset = static_cast<int64_t>(attrs_.size()) - buffer_.RowCount() - 1;
  const int64_t first = std::max<int64_t>(first_row + offset, 0);
  const int64_t last = std::min<int64_t>(last_row + offset, static_cast<int64_t>(attrs_.size()) - 1);
  if (first > last) return;
  auto begin = attrs_.begin() + first, end = attrs_.begin() + last + 1;
  const int64_t band = last - first + 1;
  // Taking this case first also keeps the iterators below inside the band.
  if (count >= band || count <= -band) {
    std::fill(begin, end, 0);
  } else if (count > 0) {
    std::copy(begin + count, end, begin);
    std::fill(end - count, end, 0);
  } else {
    // The entries move towards the end over their own range, so they are copied last to first. For
    // a band of 5 and count -2, entries 0 to 2 land on 2 to 4, and 0 and 1 are zeroed.
    std::copy_backward(begin, end + count, end);
    std::fill(begin, begin - count, 0);
  }
}

void TIpLineAttrArray::Clear() { std::fill(attrs_.begin(), attrs_.end(), 0); }
