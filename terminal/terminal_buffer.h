// The screen buffer: five grids (characters, character-set codes, attributes, foreground
// and background colours) of the scroll-back plus the screen, the cursor, the scroll
// region, tab stops and the modes that change how characters are written, and the
// rectangle of cells changed since the window last asked.
//
// Three row numberings meet here; the code names them apart:
//   abs      0-based over all rows, scroll-back first (internal);
//   screen   1-based from the top screen row, 0 and below the scroll-back (row pointers,
//            changed rectangles, tab stops, the scroll region);
//   address  what SetCursorPosition and the cursor getters use: screen rows, or rows
//            from the region's top while UseAbsAddress is off (origin mode).
// The cursor never leaves the screen: moves stop at the region's margins inside the
// region and at the screen's edges outside it.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/events.h"
#include "terminal/terminal_array.h"

class TIpTerminalBuffer;

// Character-set codes of the character-set grid.
enum : uint8_t { kCharSetUSASCII = 0, kCharSetUK = 1, kCharSetLineDraw = 2, kCharSetROM1 = 3, kCharSetROM2 = 4 };

// Attribute bits of the attribute grid.
enum : uint8_t {
  kAttrBold = 1,
  kAttrUnderline = 2,
  kAttrStrikeThrough = 4,
  kAttrBlink = 8,
  kAttrReverse = 16,
  kAttrInvisible = 32,
  kAttrSelected = 64,
};

// Cells changed: columns 1-based, rows in screen numbering.
struct TIpTerminalRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

using TIpBufferCursorMovedEvent = TEvent<TIpTerminalBuffer*, int, int>;          // row, column
using TIpBufferScrollRowsEvent = TEvent<TIpTerminalBuffer*, int, int, int>;      // count, top, bottom

class TIpTerminalBuffer {
 public:
  explicit TIpTerminalBuffer(bool use_wide_chars);

  // Current attributes, character set and colours: written with each character and given
  // to cells that are erased.
  uint8_t CharAttrs() const { return char_attrs_; }
  void SetCharAttrs(uint8_t value);
  uint8_t CharSet() const { return char_set_; }
  void SetCharSet(uint8_t value);
  uint32_t ForeColor() const { return fore_color_; }
  void SetForeColor(uint32_t value);
  uint32_t BackColor() const { return back_color_; }
  void SetBackColor(uint32_t value);
  uint16_t DefaultChar() const { return use_wide_chars_ ? default_wide_char_ : default_char_; }
  void SetDefaultChar(uint16_t value);
  // Changing a default colour recolours every cell that had the old one.
  uint32_t DefaultForeColor() const { return default_fore_color_; }
  void SetDefaultForeColor(uint32_t value);
  uint32_t DefaultBackColor() const { return default_back_color_; }
  void SetDefaultBackColor(uint32_t value);
  uint8_t DefaultCharAttrs() const { return default_char_attrs_; }
  uint8_t DefaultCharSet() const { return default_char_set_; }

  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  int SVRowCount() const { return sv_row_count_; }
  // Each raises "TIpTerminalBuffer.<setter>: new count too small" below 2.
  void tbSetColCount(int value);
  void tbSetRowCount(int value);  // more rows than SVRowCount: ignored
  void tbSetSVRowCount(int value);

  bool UseWideChars() const { return use_wide_chars_; }
  bool UseAbsAddress = true;
  bool UseAutoWrap = true;
  bool UseAutoWrapDelay = true;
  bool UseInsertMode = false;
  bool UseNewLineMode = false;
  bool UseScrollRegion() const { return use_scroll_region_; }
  void SetUseScrollRegion(bool value);

  void WriteChar(uint16_t ch);
  void DoBackspace();
  void DoCarriageReturn();
  void DoHorzTab();
  void DoVertTab();
  void DoLineFeed();
  void MoveCursorUp(bool scroll);
  void MoveCursorDown(bool scroll);
  void MoveCursorLeft(bool wrap, bool scroll);
  void MoveCursorRight(bool wrap, bool scroll);
  // Address rows; clamped to the screen (to the region in origin mode).
  void SetCursorPosition(int row, int col);
  int GetCursorRow() const;
  int GetCursorCol() const { return cursor_col_ + 1; }
  // The cursor in screen numbering, whatever the addressing.
  int CursorScreenRow() const { return cursor_row_ - ScreenTop() + 1; }
  bool WrapPending() const { return wrap_pending_; }

  void EraseChars(int count);
  void EraseToEOL();
  void EraseFromBOL();
  void EraseLine();
  void EraseToEOW();
  void EraseFromBOW();
  void EraseScreen();
  void ClearAll();
  void InsertChars(int count);
  void DeleteChars(int count);
  void InsertLines(int count);
  void DeleteLines(int count);

  // Screen rows; swapped when bottom < top, clamped to the screen.
  void SetScrollRegion(int top, int bottom);
  // The cursor region (the scroll region while it is on, else the screen) in screen rows.
  int RegionTopRow() const { return region_top_ - ScreenTop() + 1; }
  int RegionBottomRow() const { return RegionTopRow() + region_height_ - 1; }

  void SetHorzTabStop();
  void ClearHorzTabStop();
  void ClearAllHorzTabStops();
  void ClearAllVertTabStops();
  bool HorzTabStop(int col) const;  // 1-based

  void Reset();

  // The first cell of a screen row in each grid; nullptr outside the rows.
  uint8_t* GetLineCharPtr(int row);
  uint8_t* GetLineCharSetPtr(int row);
  uint8_t* GetLineAttrPtr(int row);
  uint32_t* GetLineForeColorPtr(int row);
  uint32_t* GetLineBackColorPtr(int row);

  bool HasInvalidRect() const { return has_invalid_; }
  // The bounding rectangle of every change since the last call; false when none.
  bool GetInvalidRect(TIpTerminalRect& rect);
  // Marks a rectangle (screen rows) changed, as the selection does when it recolours cells.
  void InvalidateRect(int left, int top, int right, int bottom);
  bool GetCursorMoved();

  TIpBufferCursorMovedEvent OnCursorMoved;
  TIpBufferScrollRowsEvent OnScrollRows;

 private:
  int ScreenTop() const { return sv_row_count_ - row_count_; }
  int ScreenBottom() const { return sv_row_count_ - 1; }
  int RegionTop() const { return region_top_; }
  int RegionBottom() const { return region_top_ + region_height_ - 1; }
  bool InRegion(int abs_row) const { return abs_row >= RegionTop() && abs_row <= RegionBottom(); }
  // The last row a move down (or an erase running on) may reach from the cursor's row.
  int LowerLimit() const { return InRegion(cursor_row_) ? RegionBottom() : ScreenBottom(); }
  int UpperLimit() const { return InRegion(cursor_row_) ? RegionTop() : ScreenTop(); }

  template <class F>
  void ForEachGrid(F f) {
    f(chars_); f(char_sets_); f(attrs_); f(fore_colors_); f(back_colors_);
  }
  void SetCursor(int abs_row, int col);
  void CursorMoved();
  void MarkChanged(int first_abs_row, int last_abs_row, int first_col, int last_col);
  void MarkScreenChanged();
  void SizeChanged();
  void ScrollBand(int count, int first_abs_row, int last_abs_row);
  // Scrolls the cursor region up (count > 0) or down by one, as a line feed or reverse
  // index at its margin does.
  void ScrollRegionBy(int count);
  void ClearRows(int first_abs_row, int last_abs_row);
  void ClearCells(int abs_row, int first_col, int last_col);
  void ResetTabStops();
  void SetGridDefaults();

  uint8_t char_attrs_ = 0;
  uint32_t back_color_ = 0;
  bool wrap_pending_ = false;
  uint8_t char_set_ = 0;
  int col_count_ = 80;
  int cursor_col_ = 0;
  bool cursor_moved_ = false;
  int cursor_row_ = 0;
  uint8_t default_char_ = ' ';
  uint8_t default_char_attrs_ = 0;
  uint8_t default_char_set_ = 0;
  uint32_t default_back_color_ = 0x000000;
  uint32_t default_fore_color_ = 0xC0C0C0;
  uint16_t default_wide_char_ = 32;
  int region_top_ = 0;  // abs
  int region_height_ = 24;
  uint32_t fore_color_ = 0xC0C0C0;
  std::vector<bool> horz_tabs_;
  bool has_invalid_ = false;
  TIpTerminalRect invalid_;
  int row_count_ = 24;
  int scroll_top_ = 1, scroll_bottom_ = 24;  // screen rows, clamped when the region is switched on
  int sv_row_count_ = 200;
  bool use_scroll_region_ = false;
  bool use_wide_chars_ = false;
  std::vector<bool> vert_tabs_;
  TIpTerminalArray chars_;
  TIpTerminalArray char_sets_{1};
  TIpTerminalArray attrs_{1};
  TIpTerminalArray fore_colors_{4};
  TIpTerminalArray back_colors_{4};
};
