/*
 * Lends a memory DC to the emulator's canvas for the length of a paint, so the drawn pixels can be
 * read straight from bits_. A test paints, cuts a cell out with Cell and Block, and compares it
 * through BlockDifference with ExpectedCell, which draws the same cell with plain GDI calls. The
 * bitmap takes its size once, at construction, and does not follow a later resize. The terminal is
 * held by reference and must still exist at each paint.
 */
#include "tests/terminal/offscreen_terminal.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "terminal/charset_mapping.h"
#include "terminal/terminal_emulator.h"
#include "tests/guidriver/screen_capture.h"

// A COLORREF keeps red in its low byte, the pixels keep blue there: RGB(255, 0, 0) is 0x0000FF and
// becomes 0xFF0000.
uint32_t PixelOf(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

OffscreenTerminal::OffscreenTerminal(TIpCustomTerminal& terminal) : terminal_(terminal) {
  const RECT& area = terminal.TextArea();
  // At least one pixel each way, so an empty text area still gets a bitmap.
  width_ = std::max(1L, area.right - area.left);
  height_ = std::max(1L, area.bottom - area.top);
  dc_ = ::CreateCompatibleDC(nullptr);
  bitmap_.reset(guidriver::CreatePixelSection(dc_, width_, height_, &bits_));
  // The destructor does not run when the constructor throws, so the DC is deleted here.
  if (!bits_) {
    ::DeleteDC(dc_);
    throw std::runtime_error("no bitmap for the terminal's text area");
  }
  old_bitmap_ = ::SelectObject(dc_, bitmap_.get());
  // A pixel that no paint has touched still reads FF00FF.
  Fill(RGB(255, 0, 255));
}

// GDI does not delete a bitmap that is selected into a DC; it is deselected here, before bitmap_
// is destroyed after this body.
OffscreenTerminal::~OffscreenTerminal() {
  ::SelectObject(dc_, old_bitmap_);
  ::DeleteDC(dc_);
}

void OffscreenTerminal::Fill(COLORREF color) {
  std::fill_n(bits_, static_cast<size_t>(width_) * static_cast<size_t>(height_), PixelOf(color));
}

// The canvas gives the DC back on both paths, also when the paint throws. GDI batches its calls,
// so the flush must come before bits_ is read.
template <class F>
void OffscreenTerminal::Draw(F&& paint) {
  TCanvas& canvas = terminal_.PaintCanvas();
  canvas.SetHandle(dc_);
  try {
    paint(*terminal_.CurrentEmulator());
  } catch (...) {
    canvas.SetHandle(nullptr);
    throw;
  }
  canvas.SetHandle(nullptr);
  ::GdiFlush();
}

void OffscreenTerminal::Paint() {
  Draw([](TIpTerminalEmulator& e) { e.Paint(); });
}

void OffscreenTerminal::LazyPaint() {
  Draw([](TIpTerminalEmulator& e) { e.LazyPaint(); });
}

void OffscreenTerminal::BlinkPaint(bool phase) {
  Draw([phase](TIpTerminalEmulator& e) { e.BlinkPaint(phase); });
}

PixelBlock OffscreenTerminal::Block(const RECT& r) const {
  PixelBlock block;
  // Clipped to the bitmap: left -5 and right 10 give a block 10 wide, and a rectangle wholly
  // outside gives no pixels.
  const RECT inside{std::max(0L, r.left), std::max(0L, r.top), std::min<LONG>(width_, r.right), std::min<LONG>(height_, r.bottom)};
  block.width = std::max(0L, inside.right - inside.left);
  block.height = std::max(0L, inside.bottom - inside.top);
  for (int y = inside.top; y < inside.bottom; ++y) {
    const uint32_t* row = bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = inside.left; x < inside.right; ++x) block.pixels.push_back(row[x] & 0xFFFFFF);
  }
  return block;
}

RECT OffscreenTerminal::Cell(int screen_col, int row, int span) const {
  const int w = terminal_.CharWidth(), h = terminal_.CharHeight();
  // With 8-pixel characters and first visible column 1, column 3 starts at x = 16.
  const int x = (screen_col - terminal_.FirstVisibleCol()) * w, y = (row - terminal_.FirstVisibleRow()) * h;
  return RECT{x, y, x + span * w, y + h};
}

void OffscreenTerminal::Save(const std::string& name) const {
  const PixelBlock all = All();
  guidriver::SaveScreenshot(name, all.width, all.height, all.pixels);
}

PixelBlock ExpectedCell(TIpCustomTerminal& terminal, char ch, COLORREF text, COLORREF fill, CellSize size, bool underline) {
  const int w = terminal.CharWidth() * (size == CellSize::kNormal ? 1 : 2), h = terminal.CharHeight();
  const bool double_height = size == CellSize::kDoubleTop || size == CellSize::kDoubleBottom;
  HDC dc = ::CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  GdiObjectHandle bitmap(guidriver::CreatePixelSection(dc, w, h, &bits));
  if (!bits) {
    ::DeleteDC(dc);
    throw std::runtime_error("no bitmap for a cell");
  }
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap.get());
  std::fill_n(bits, static_cast<size_t>(w) * static_cast<size_t>(h), PixelOf(fill));
  // A double-height glyph is twice the cell's height; its bottom half shows in the lower row.
  const int top = size == CellSize::kDoubleBottom ? -h : 0;
  HGDIOBJ old_font = ::SelectObject(dc, terminal.CellFont(kDefaultFontName, double_height));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  // Through unsigned char, so a byte from 0x80 up is not sign-extended: 0xE9 stays 0x00E9.
  const wchar_t glyph = static_cast<wchar_t>(static_cast<unsigned char>(ch));
  ::TextOutW(dc, 0, top, &glyph, 1);
  ::SelectObject(dc, old_font);
  if (underline) {
    // With h = 16, a normal cell and a bottom half both get y = 14 (-16 + 32 - 2); a top half gets
    // 30, below the bitmap, so no line shows.
    const int y = top + (double_height ? 2 * h : h) - 2;
    HPEN pen = ::CreatePen(PS_SOLID, 1, text);
    HGDIOBJ old_pen = ::SelectObject(dc, pen);
    ::MoveToEx(dc, 0, y, nullptr);
    ::LineTo(dc, w, y);
    ::SelectObject(dc, old_pen);
    ::DeleteObject(pen);
  }
  ::GdiFlush();
  PixelBlock block{w, h, {}};
  for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) block.pixels.push_back(bits[i] & 0xFFFFFF);
  ::SelectObject(dc, old_bitmap);
  ::DeleteDC(dc);
  return block;
}

std::string BlockDifference(const PixelBlock& actual, const PixelBlock& expected) {
  char text[160];
  // Sizes must agree first, because At indexes each block by its own width.
  if (actual.width != expected.width || actual.height != expected.height) {
    std::snprintf(text, sizeof(text), "size %dx%d, expected %dx%d", actual.width, actual.height, expected.width, expected.height);
    return text;
  }
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.At(x, y) == expected.At(x, y)) continue;
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  if (differing == 0) return "";
  std::snprintf(text, sizeof(text), "%d pixels differ, the first at (%d, %d): %06X, expected %06X", differing, first_x,
                first_y, actual.At(first_x, first_y), expected.At(first_x, first_y));
  return text;
}
