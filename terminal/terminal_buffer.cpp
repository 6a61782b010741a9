// The buffer's cursor, its moves and writing a character.
#include "terminal/terminal_buffer.h"

#include <algorithm>

TIpTerminalBuffer::TIpTerminalBuffer(bool use_wide_chars)
    : use_wide_chars_(use_wide_chars), chars_(use_wide_chars ? 2 : 1) {
  // The defaults must be in place before SetSize, which fills the new cells with them.
  SetGridDefaults();
  ForEachGrid([&](TIpTerminalArray& grid) { grid.SetSize(sv_row_count_, col_count_); });
  horz_tabs_.assign(static_cast<size_t>(col_count_), false);
  vert_tabs_.assign(static_cast<size_t>(row_count_), false);
  ResetTabStops();
  // The region starts out as the whole screen, and the cursor at its top left.
  region_top_ = ScreenTop();
  region_height_ = row_count_;
  SetCursor(ScreenTop(), 0);
  MarkScreenChanged();
}

// Cleared cells take the current character set, attributes and colours, so erasing after a colour
// change paints the new background.
void TIpTerminalBuffer::SetGridDefaults() {
  chars_.SetDefaultItem(DefaultChar());
  char_sets_.SetDefaultItem(char_set_);
  attrs_.SetDefaultItem(char_attrs_);
  fore_colors_.SetDefaultItem(fore_color_);
  back_colors_.SetDefaultItem(back_color_);
}

// This setter and the next three update both the value WriteChar stores and the grid's fill value;
// changing one alone would make erased cells differ from written ones.
void TIpTerminalBuffer::SetCharAttrs(uint8_t value) {
  char_attrs_ = value;
  attrs_.SetDefaultItem(value);
}

void TIpTerminalBuffer::SetCharSet(uint8_t value) {
  char_set_ = value;
  char_sets_.SetDefaultItem(value);
}

void TIpTerminalBuffer::SetForeColor(uint32_t value) {
  fore_color_ = value;
  fore_colors_.SetDefaultItem(value);
}

void TIpTerminalBuffer::SetBackColor(uint32_t value) {
  back_color_ = value;
  back_colors_.SetDefaultItem(value);
}

void TIpTerminalBuffer::SetDefaultChar(uint16_t value) {
  if (use_wide_chars_) {
    default_wide_char_ = value;
  } else {
    // One-byte cells keep only the low 8 bits.
    default_char_ = static_cast<uint8_t>(value);
  }
  chars_.SetDefaultItem(DefaultChar());
}

void TIpTerminalBuffer::SetDefaultForeColor(uint32_t value) {
  if (value == default_fore_color_) return;
  // Recolours the cells that hold the old default, including those given that same colour
  // explicitly, since the grid stores no difference. fore_color_ is left alone, so new text keeps
  // its colour until SetForeColor.
  fore_colors_.ReplaceItems(default_fore_color_, value);
  default_fore_color_ = value;
  MarkScreenChanged();
}

void TIpTerminalBuffer::SetDefaultBackColor(uint32_t value) {
  if (value == default_back_color_) return;
  back_colors_.ReplaceItems(default_back_color_, value);
  default_back_color_ = value;
  MarkScreenChanged();
}

int TIpTerminalBuffer::GetCursorRow() const {
  // The result counts from 1, from the screen's top or the region's top: with region_top_ 80 and
  // cursor_row_ 82 it is 3 in region addressing.
  return cursor_row_ - (UseAbsAddress ? ScreenTop() : region_top_) + 1;
}

// Takes an absolute buffer row and a 0-based column without clamping, so callers pass values
// already in range. The flag is raised only by a real change of position.
void TIpTerminalBuffer::SetCursor(int abs_row, int col) {
  if (abs_row != cursor_row_ || col != cursor_col_) {
    cursor_row_ = abs_row;
    cursor_col_ = col;
    cursor_moved_ = true;
  }
}

void TIpTerminalBuffer::CursorMoved() {
  // The flag stays set here; GetCursorMoved is what reads and clears it.
  if (cursor_moved_ && OnCursorMoved) OnCursorMoved(this, GetCursorRow(), GetCursorCol());
}

bool TIpTerminalBuffer::GetCursorMoved() {
  const bool moved = cursor_moved_;
  cursor_moved_ = false;
  return moved;
}

void TIpTerminalBuffer::SetCursorPosition(int row, int col) {
  wrap_pending_ = false;
  int first = ScreenTop(), last = ScreenBottom();
  if (!UseAbsAddress) {
    first = RegionTop();
    last = RegionBottom();
  }
  // Summed in 64 bits so that an extreme row cannot overflow before the clamp. With first 76 and
  // last 99, row 0 ends at 76 and row 999 at 99.
  const int64_t wanted = static_cast<int64_t>(first) + row - 1;
  const int abs_row = static_cast<int>(std::clamp<int64_t>(wanted, first, last));
  SetCursor(abs_row, std::clamp(col, 1, col_count_) - 1);
  CursorMoved();
}

void TIpTerminalBuffer::MoveCursorUp(bool scroll) {
  wrap_pending_ = false;
  if (cursor_row_ > UpperLimit()) {
    SetCursor(cursor_row_ - 1, cursor_col_);
  } else if (scroll && cursor_row_ == RegionTop()) {
    ScrollRegionBy(-1);
  }
  CursorMoved();
}

void TIpTerminalBuffer::MoveCursorDown(bool scroll) {
  wrap_pending_ = false;
  if (cursor_row_ < LowerLimit()) {
    SetCursor(cursor_row_ + 1, cursor_col_);
  } else if (scroll && cursor_row_ == RegionBottom()) {
    ScrollRegionBy(1);
  }
  CursorMoved();
}

void TIpTerminalBuffer::MoveCursorRight(bool wrap, bool scroll) {
  wrap_pending_ = false;
  const int right = col_count_ - 1;
  if (cursor_col_ < right) {
    SetCursor(cursor_row_, cursor_col_ + 1);
  } else if (wrap) {
    if (cursor_row_ < LowerLimit()) {
      SetCursor(cursor_row_ + 1, 0);
    } else if (cursor_row_ == RegionBottom()) {
      if (scroll) {
        ScrollRegionBy(1);
        SetCursor(cursor_row_, 0);
      }
    } else {
      SetCursor(cursor_row_, 0);  // the screen's last row below the region: no scrolling
    }
  }
  CursorMoved();
}

// Mirrors MoveCursorRight: wrapping goes to the last column of the row above, and at the region's
// top it scrolls the region down to make that row.
void TIpTerminalBuffer::MoveCursorLeft(bool wrap, bool scroll) {
  wrap_pending_ = false;
  if (cursor_col_ > 0) {
    SetCursor(cursor_row_, cursor_col_ - 1);
  } else if (wrap) {
    if (cursor_row_ > UpperLimit()) {
      SetCursor(cursor_row_ - 1, col_count_ - 1);
    } else if (scroll && cursor_row_ == RegionTop()) {
      ScrollRegionBy(-1);
      SetCursor(cursor_row_, col_count_ - 1);
    }
  }
  CursorMoved();
}

void TIpTerminalBuffer::ScrollRegionBy(int count) {
  // Only an upward scroll without a region starts its band at row 0; downward scrolls and those
  // inside a region leave the rows above the region untouched.
  if (count > 0 && !use_scroll_region_) {
    ScrollBand(count, 0, RegionBottom());  // the top screen row enters the scroll-back
  } else {
    ScrollBand(count, RegionTop(), RegionBottom());
  }
  MarkChanged(RegionTop(), RegionBottom(), 0, col_count_ - 1);
}

void TIpTerminalBuffer::WriteChar(uint16_t ch) {
  // Carries out the wrap put off by the previous character. In 80 columns the 80th character
  // leaves the cursor in column 79, and the 81st first moves to column 0 of the next row. Without
  // UseAutoWrap the cursor stays and the last column is overwritten.
  if (wrap_pending_) MoveCursorRight(UseAutoWrap, true);
  if (UseInsertMode) {
    // All grids shift together, or the characters would lose their own attributes and colours.
    ForEachGrid([&](TIpTerminalArray& grid) { grid.InsertItems(1, cursor_row_, cursor_col_); });
    MarkChanged(cursor_row_, cursor_row_, cursor_col_, col_count_ - 1);
  }
  if (use_wide_chars_) {
    const uint16_t wide = ch;
    chars_.WriteItems(&wide, 1, cursor_col_, cursor_row_);
  } else {
    *chars_.ItemPtrUnchecked(cursor_row_, cursor_col_) = static_cast<uint8_t>(ch);
  }
  *char_sets_.ItemPtrUnchecked(cursor_row_, cursor_col_) = char_set_;
  *attrs_.ItemPtrUnchecked(cursor_row_, cursor_col_) = char_attrs_;
  fore_colors_.WriteItems(&fore_color_, 1, cursor_col_, cursor_row_);
  back_colors_.WriteItems(&back_color_, 1, cursor_col_, cursor_row_);
  // Marked before the cursor moves on, because the position is taken from the cursor.
  MarkChanged(cursor_row_, cursor_row_, cursor_col_, cursor_col_);
  if (UseAutoWrapDelay && cursor_col_ == col_count_ - 1) {
    // The cursor remains on the last column; a carriage return, backspace or other cursor move
    // clears the flag, so a full line followed by CR and LF advances only one row.
    wrap_pending_ = true;
    return;
  }
  MoveCursorRight(UseAutoWrap, true);
}

// Moves only, erasing nothing, and stops at column 0 without going back to the previous row.
void TIpTerminalBuffer::DoBackspace() {
  wrap_pending_ = false;
  if (cursor_col_ > 0) SetCursor(cursor_row_, cursor_col_ - 1);
  CursorMoved();
}

void TIpTerminalBuffer::DoCarriageReturn() {
  wrap_pending_ = false;
  SetCursor(cursor_row_, 0);
  CursorMoved();
}

void TIpTerminalBuffer::DoHorzTab() {
  wrap_pending_ = false;
  if (col_count_ < 1) return;
  const int right = col_count_ - 1;
  // The search starts right of the cursor, so a cursor already on a stop goes to the next one:
  // with stops at 8 and 16, column 8 leads to 16. Without a further stop it ends in the last
  // column.
  int col = cursor_col_ + 1;
  while (col < right && !horz_tabs_[static_cast<size_t>(col)]) ++col;
  SetCursor(cursor_row_, std::min(col, right));
  CursorMoved();
}

void TIpTerminalBuffer::DoVertTab() {
  wrap_pending_ = false;
  const int bottom = LowerLimit();
  // Tab stops are numbered by screen row while the cursor row is absolute, hence the subtraction
  // of ScreenTop(). The move ends at the lower limit and does not scroll.
  int row = cursor_row_ + 1;
  while (row < bottom && !vert_tabs_[static_cast<size_t>(row - ScreenTop())]) ++row;
  SetCursor(std::min(row, bottom), cursor_col_);
  CursorMoved();
}

void TIpTerminalBuffer::DoLineFeed() {
  // The carriage return reports its own cursor move, so in this mode OnCursorMoved can fire twice
  // for one line feed.
  if (UseNewLineMode) DoCarriageReturn();
  MoveCursorDown(true);
}
