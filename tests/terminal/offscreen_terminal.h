// A terminal control's emulator painting into a bitmap the size of its text area instead
// of the window, so that tests read back exactly what a paint, a lazy paint or a blink
// phase drew, cell by cell; and the pixels a cell is expected to show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/handles.h"
#include "terminal/terminal_control.h"

// The pixels of a rectangle, row by row, as 0x00RRGGBB.
struct PixelBlock {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const PixelBlock&) const = default;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// A colour as the pixels hold it.
uint32_t PixelOf(COLORREF color);

class OffscreenTerminal {
 public:
  explicit OffscreenTerminal(TIpCustomTerminal& terminal);
  ~OffscreenTerminal();
  OffscreenTerminal(const OffscreenTerminal&) = delete;
  OffscreenTerminal& operator=(const OffscreenTerminal&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(COLORREF color);
  // The emulator's operations, drawing into the bitmap: a paint of all of it (the clip is
  // the bitmap), a lazy paint of the changed cells, a blink phase.
  void Paint();
  void LazyPaint();
  void BlinkPaint(bool phase);

  PixelBlock Block(const RECT& r) const;
  PixelBlock All() const { return Block(RECT{0, 0, width_, height_}); }
  // The rectangle of a cell of the view: screen column and row in terminal numbers. A
  // double-width cell spans `span` screen columns from its first.
  RECT Cell(int screen_col, int row, int span = 1) const;
  // The rectangle of line column `col` of a double-width row.
  RECT WideCell(int col, int row) const { return Cell(2 * col - 1, row, 2); }
  // Writes the picture as "<name>.bmp" where the driven tests keep their screenshots.
  void Save(const std::string& name) const;

 private:
  template <class F>
  void Draw(F&& paint);

  TIpCustomTerminal& terminal_;
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  GdiObjectHandle bitmap_;
  HGDIOBJ old_bitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// How a cell is drawn in the expectations: its line size and whether it is underlined.
enum class CellSize { kNormal, kDoubleWidth, kDoubleTop, kDoubleBottom };

// The pixels of one cell showing `ch` (an ASCII character) in the terminal's own font:
// filled with `fill`, the glyph in `text` at the cell's left, the top or bottom half of
// a double-height glyph, and the underline 2 pixels above the bottom of the text.
PixelBlock ExpectedCell(TIpCustomTerminal& terminal, char ch, COLORREF text, COLORREF fill, CellSize size,
                        bool underline = false);

// How the pixels of a cell differ from the expected ones ("" when they do not).
std::string BlockDifference(const PixelBlock& actual, const PixelBlock& expected);
