// The buffer's sizes, reset, tab stops and row access.
#include "terminal/terminal_buffer.h"

#include <algorithm>
#include <string>

#include "terminal/terminal_errors.h"

namespace {

// Called by the setters before they change anything, so a rejected size leaves the buffer as it
// was.
void RequireCount(int value, const char* setter) {
  if (value < 2) throw EIpTerminalError(std::string(setter) + ": new count too small");
}

}  // namespace

// After a change of size the rows of earlier changes mean other rows: the whole screen is
// what changed.
void TIpTerminalBuffer::SizeChanged() {
  // Dropping the flag makes the next mark start a fresh rectangle; otherwise the outdated rows
  // would be merged into it.
  has_invalid_ = false;
  MarkScreenChanged();
}

void TIpTerminalBuffer::tbSetColCount(int value) {
  if (value == col_count_) return;
  RequireCount(value, "TIpTerminalBuffer.tbSetColCount");
  wrap_pending_ = false;
  // Columns gained by widening have no tab stops until one is set there or Reset lays them out
  // again.
  horz_tabs_.resize(static_cast<size_t>(value), false);
  ForEachGrid([&](TIpTerminalArray& grid) { grid.SetColCount(value); });
  // Must be set before SizeChanged, which marks the screen up to the last column by this count.
  col_count_ = value;
  SizeChanged();
  // A change of width ends the scroll region. Either branch returns the cursor to the left column,
  // since its old column may no longer exist.
  if (use_scroll_region_) {
    SetUseScrollRegion(false);
  } else {
    SetCursor(ScreenTop(), 0);  // no event
  }
}

// The grids keep their size; only the border between scroll-back and screen moves. Going from 24
// to 30 rows of 200 lowers ScreenTop from 176 to 170, so six scroll-back rows join the screen.
void TIpTerminalBuffer::tbSetRowCount(int value) {
  if (value == row_count_ || value > sv_row_count_) return;
  RequireCount(value, "TIpTerminalBuffer.tbSetRowCount");
  wrap_pending_ = false;
  // Done while row_count_ still has the old value, so the region is undone in terms of the old
  // screen.
  SetUseScrollRegion(false);
  vert_tabs_.resize(static_cast<size_t>(value), false);
  row_count_ = value;
  region_top_ = ScreenTop();
  region_height_ = value;
  // Only the upper edge needs a check, because the last screen row does not change. Shrinking from
  // 24 to 20 rows of 200 moves ScreenTop to 180, and a cursor at 177 is pushed down to it.
  SetCursor(std::max(cursor_row_, ScreenTop()), cursor_col_);
  SizeChanged();
}

void TIpTerminalBuffer::tbSetSVRowCount(int value) {
  if (value == sv_row_count_) return;
  RequireCount(value, "TIpTerminalBuffer.tbSetSVRowCount");
  wrap_pending_ = false;
  // A total smaller than the screen shrinks the screen to fit and leaves no scroll-back.
  if (value < row_count_) {
    SetUseScrollRegion(false);
    row_count_ = value;
    region_height_ = value;
    vert_tabs_.resize(static_cast<size_t>(value), false);
  }
  // Everything keeps its screen row: the grids are resized bottom-aligned.
  const int shift = value - sv_row_count_;
  // Stored before the lines below, because ScreenTop and ScreenBottom are computed from it.
  sv_row_count_ = value;
  region_top_ = use_scroll_region_ ? region_top_ + shift : ScreenTop();
  // Growing from 200 to 300 rows moves a cursor at 180 to 280, still screen row 5 of 24. The clamp
  // matters when the screen shrank: going from 200 to 10 turns row 176 into -14, which becomes 0.
  cursor_row_ = std::clamp(cursor_row_ + shift, ScreenTop(), ScreenBottom());
  ForEachGrid([&](TIpTerminalArray& grid) { grid.SetRowCount(value); });
  SizeChanged();
}

// Horizontal stops fall on 0-based columns 0, 8, 16 and so on, which are 1, 9 and 17 for
// HorzTabStop. No vertical stops are set.
void TIpTerminalBuffer::ResetTabStops() {
  std::fill(horz_tabs_.begin(), horz_tabs_.end(), false);
  std::fill(vert_tabs_.begin(), vert_tabs_.end(), false);
  for (int col = 0; col < col_count_; col += 8) horz_tabs_[static_cast<size_t>(col)] = true;
}

void TIpTerminalBuffer::SetHorzTabStop() {
  wrap_pending_ = false;
  horz_tabs_[static_cast<size_t>(cursor_col_)] = true;
}

void TIpTerminalBuffer::ClearHorzTabStop() {
  wrap_pending_ = false;
  if (col_count_ > 0) horz_tabs_[static_cast<size_t>(cursor_col_)] = false;
}

void TIpTerminalBuffer::ClearAllHorzTabStops() {
  wrap_pending_ = false;
  std::fill(horz_tabs_.begin(), horz_tabs_.end(), false);
}

void TIpTerminalBuffer::ClearAllVertTabStops() {
  wrap_pending_ = false;
  std::fill(vert_tabs_.begin(), vert_tabs_.end(), false);
}

bool TIpTerminalBuffer::HorzTabStop(int col) const {
  return col >= 1 && col <= col_count_ && horz_tabs_[static_cast<size_t>(col - 1)];
}

// The current attributes and colours go back to their defaults before the grids are cleared, since
// erased cells take the current ones. Origin mode and the region are switched off before the
// cursor is placed, so that 1, 1 means the screen's corner.
void TIpTerminalBuffer::Reset() {
  wrap_pending_ = false;
  char_attrs_ = default_char_attrs_;
  char_set_ = default_char_set_;
  fore_color_ = default_fore_color_;
  back_color_ = default_back_color_;
  SetGridDefaults();
  ForEachGrid([](TIpTerminalArray& grid) { grid.ClearAllItems(); });
  ResetTabStops();
  UseAbsAddress = true;
  UseAutoWrap = true;
  UseAutoWrapDelay = true;
  UseInsertMode = false;
  UseNewLineMode = false;
  SetUseScrollRegion(false);
  SetCursorPosition(1, 1);
  MarkChanged(0, ScreenBottom(), 0, col_count_ - 1);
}

// With 200 and 24 rows, row 1 is absolute row 176, row 0 the newest scroll-back row and -175 the
// oldest; -176 and 25 give nullptr.
uint8_t* TIpTerminalBuffer::GetLineCharPtr(int row) {
  const int abs = ScreenTop() + row - 1;
  return abs >= 0 && abs < sv_row_count_ ? chars_.ItemPtrUnchecked(abs, 0) : nullptr;
}

uint8_t* TIpTerminalBuffer::GetLineCharSetPtr(int row) {
  const int abs = ScreenTop() + row - 1;
  return abs >= 0 && abs < sv_row_count_ ? char_sets_.ItemPtrUnchecked(abs, 0) : nullptr;
}

uint8_t* TIpTerminalBuffer::GetLineAttrPtr(int row) {
  const int abs = ScreenTop() + row - 1;
  return abs >= 0 && abs < sv_row_count_ ? attrs_.ItemPtrUnchecked(abs, 0) : nullptr;
}

// The colour grids are built with four-byte items, so the byte pointer can be read as one uint32_t
// per column.
uint32_t* TIpTerminalBuffer::GetLineForeColorPtr(int row) {
  const int abs = ScreenTop() + row - 1;
  return abs >= 0 && abs < sv_row_count_ ? reinterpret_cast<uint32_t*>(fore_colors_.ItemPtrUnchecked(abs, 0)) : nullptr;
}

uint32_t* TIpTerminalBuffer::GetLineBackColorPtr(int row) {
  const int abs = ScreenTop() + row - 1;
  return abs >= 0 && abs < sv_row_count_ ? reinterpret_cast<uint32_t*>(back_colors_.ItemPtrUnchecked(abs, 0)) : nullptr;
}
