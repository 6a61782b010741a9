// Erasing, inserting, deleting and scrolling in the buffer.
#include "terminal/terminal_buffer.h"

#include <algorithm>

// Takes 0-based absolute rows and columns and turns them into the 1-based screen numbering of the
// changed rectangle. With 200 rows in all and a 24-row screen, ScreenTop is 176, so absolute row
// 176 becomes 1 and row 0, the oldest scroll-back row, becomes -175.
void TIpTerminalBuffer::MarkChanged(int first_abs_row, int last_abs_row, int first_col, int last_col) {
  const int top = first_abs_row - ScreenTop() + 1, bottom = last_abs_row - ScreenTop() + 1;
  InvalidateRect(first_col + 1, top, last_col + 1, bottom);
}

void TIpTerminalBuffer::InvalidateRect(int left, int top, int right, int bottom) {
  if (!has_invalid_) {
    // The old rectangle is overwritten, not merged: GetInvalidRect only drops the flag, so
    // invalid_ still holds bounds that were already handed out.
    invalid_ = TIpTerminalRect{left, top, right, bottom};
    has_invalid_ = true;
    return;
  }
  invalid_.left = std::min(invalid_.left, left);
  invalid_.top = std::min(invalid_.top, top);
  invalid_.right = std::max(invalid_.right, right);
  invalid_.bottom = std::max(invalid_.bottom, bottom);
}

void TIpTerminalBuffer::MarkScreenChanged() { MarkChanged(ScreenTop(), ScreenBottom(), 0, col_count_ - 1); }

bool TIpTerminalBuffer::GetInvalidRect(TIpTerminalRect& rect) {
  if (!has_invalid_) return false;
  rect = invalid_;
  has_invalid_ = false;
  return true;
}

// Moves the five grids together so that a character keeps its attributes and colours. It marks
// nothing as changed; callers follow it with MarkChanged. A positive count scrolls up, a negative
// one down.
void TIpTerminalBuffer::ScrollBand(int count, int first_abs_row, int last_abs_row) {
  ForEachGrid([&](TIpTerminalArray& grid) { grid.ScrollRows(count, first_abs_row, last_abs_row); });
  if (OnScrollRows) {
    OnScrollRows(this, count, first_abs_row - ScreenTop() + 1, last_abs_row - ScreenTop() + 1);
  }
}

void TIpTerminalBuffer::ClearCells(int abs_row, int first_col, int last_col) {
  ForEachGrid([&](TIpTerminalArray& grid) { grid.ClearItems(abs_row, first_col, last_col); });
  MarkChanged(abs_row, abs_row, first_col, last_col);
}

// Erases whole rows by scrolling the band by its full height, so OnScrollRows is raised for this
// kind of erase too. An empty band is normal: EraseToEOW passes one when the cursor is on the last
// screen row.
void TIpTerminalBuffer::ClearRows(int first_abs_row, int last_abs_row) {
  if (first_abs_row > last_abs_row) return;
  const int band = last_abs_row - first_abs_row + 1;
  ScrollBand(band, first_abs_row, last_abs_row);
  MarkChanged(first_abs_row, last_abs_row, 0, col_count_ - 1);
}

// Runs on from the end of a line to the start of the next, down to LowerLimit, without moving the
// cursor. At 0-based column 70 of 80, a count of 100 clears 10 cells, then 80, then 10.
void TIpTerminalBuffer::EraseChars(int count) {
  wrap_pending_ = false;
  const int right = col_count_ - 1, last_row = LowerLimit();
  int row = cursor_row_, col = cursor_col_;
  while (count > 0 && row <= last_row) {
    const int cells = std::min(count, right - col + 1);
    ClearCells(row, col, col + cells - 1);
    count -= cells;
    ++row;
    col = 0;
  }
}

void TIpTerminalBuffer::EraseToEOL() {
  wrap_pending_ = false;
  ClearCells(cursor_row_, cursor_col_, col_count_ - 1);
}

// The cursor's own cell is erased too, here as in EraseToEOL.
void TIpTerminalBuffer::EraseFromBOL() {
  wrap_pending_ = false;
  ClearCells(cursor_row_, 0, cursor_col_);
}

void TIpTerminalBuffer::EraseLine() {
  wrap_pending_ = false;
  ClearCells(cursor_row_, 0, col_count_ - 1);
}

void TIpTerminalBuffer::EraseToEOW() {
  wrap_pending_ = false;
  ClearCells(cursor_row_, cursor_col_, col_count_ - 1);
  ClearRows(cursor_row_ + 1, ScreenBottom());
}

void TIpTerminalBuffer::EraseFromBOW() {
  wrap_pending_ = false;
  ClearCells(cursor_row_, 0, cursor_col_);
  ClearRows(ScreenTop(), cursor_row_ - 1);
}

// Scrolls scroll-back and screen as one band by the height of the screen, so the old screen moves
// into the scroll-back and the oldest rows drop out. With 200 and 24 rows, the line at absolute
// row 176 ends at 152. The cursor stays where it is.
void TIpTerminalBuffer::EraseScreen() {
  wrap_pending_ = false;
  ScrollBand(row_count_, 0, ScreenBottom());
  MarkScreenChanged();
}

// Unlike EraseScreen this keeps nothing: the scroll-back is wiped along with the screen.
void TIpTerminalBuffer::ClearAll() {
  wrap_pending_ = false;
  ForEachGrid([](TIpTerminalArray& grid) { grid.ClearAllItems(); });
  SetCursorPosition(1, 1);
  MarkChanged(cursor_row_, ScreenBottom(), 0, col_count_ - 1);
}

void TIpTerminalBuffer::InsertChars(int count) {
  wrap_pending_ = false;
  // No more than the cells from the cursor to the line's end can be affected: at 0-based column 75
  // of 80, a count of 10 becomes 5. Zero and negative counts end below, though the pending wrap is
  // already cancelled.
  count = std::min(count, col_count_ - cursor_col_);
  if (count <= 0) return;
  ForEachGrid([&](TIpTerminalArray& grid) { grid.InsertItems(count, cursor_row_, cursor_col_); });
  MarkChanged(cursor_row_, cursor_row_, cursor_col_, col_count_ - 1);
}

void TIpTerminalBuffer::DeleteChars(int count) {
  wrap_pending_ = false;
  count = std::min(count, col_count_ - cursor_col_);
  if (count <= 0) return;
  ForEachGrid([&](TIpTerminalArray& grid) { grid.DeleteItems(count, cursor_row_, cursor_col_); });
  MarkChanged(cursor_row_, cursor_row_, cursor_col_, col_count_ - 1);
}

// Works from the cursor's row to the region's bottom, so rows above the cursor and below the
// region stay put. With the cursor outside the region nothing moves.
void TIpTerminalBuffer::InsertLines(int count) {
  wrap_pending_ = false;
  if (count <= 0 || !InRegion(cursor_row_)) return;
  // The count is capped before it is negated; the band is never taller than the screen, so a
  // larger count could do no more.
  ScrollBand(-std::min(count, row_count_), cursor_row_, RegionBottom());
  MarkChanged(cursor_row_, RegionBottom(), 0, col_count_ - 1);
}

void TIpTerminalBuffer::DeleteLines(int count) {
  wrap_pending_ = false;
  if (count <= 0 || !InRegion(cursor_row_)) return;
  ScrollBand(std::min(count, row_count_), cursor_row_, RegionBottom());
  MarkChanged(cursor_row_, RegionBottom(), 0, col_count_ - 1);
}

void TIpTerminalBuffer::SetScrollRegion(int top, int bottom) {
  wrap_pending_ = false;
  if (bottom < top) std::swap(top, bottom);
  top = std::clamp(top, 1, row_count_);
  bottom = std::clamp(bottom, 1, row_count_);
  scroll_top_ = top;
  scroll_bottom_ = bottom;
  // SetUseScrollRegion returns early when the value is unchanged, so a region already on is
  // switched off first to make it read the new rows. A region covering the whole screen is stored
  // but left off, as it equals having none.
  if (use_scroll_region_) SetUseScrollRegion(false);
  if (!(top == 1 && bottom == row_count_)) SetUseScrollRegion(true);
}

// Switching in either direction puts the cursor at the left of the new region's top row and
// reports the move. Setting the value it already has only cancels a pending wrap.
void TIpTerminalBuffer::SetUseScrollRegion(bool value) {
  wrap_pending_ = false;
  if (value == use_scroll_region_) return;
  use_scroll_region_ = value;
  if (value) {
    // The stored rows may predate a change of the screen's size.
    const int top = std::clamp(scroll_top_, 1, row_count_), bottom = std::clamp(scroll_bottom_, top, row_count_);
    // With 200 and 24 rows, a region from screen row 5 to 20 gives region_top_ 176 + 5 - 1 = 180
    // and a height of 16.
    region_top_ = ScreenTop() + top - 1;
    region_height_ = bottom - top + 1;
  } else {
    region_top_ = ScreenTop();
    region_height_ = row_count_;
  }
  SetCursor(region_top_, 0);
  cursor_moved_ = true;
  CursorMoved();
}
