// The main window's tool bar as the driven tests find it: its window (docked or floating),
// where its buttons lie, the bar floated and its Customize dialog opened.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/guidriver/target_process.h"

// The tool bar's buttons in order, as the form defines them (captions without "&").
extern const char* const kToolBarButtons[6];
enum ToolBarButton { kLoad, kConfig, kStart, kMultiStart, kOrderNews, kExit };

// Where the tool bar's buttons lie: each shows glyph and caption, one button width (16 +
// 7) plus 4 plus its caption measured in the system's menu font, which the bars use.
class MainToolBar {
 public:
  explicit MainToolBar(HWND window);
  HWND Window() const { return window_; }
  int Height() const;
  POINT Centre(ToolBarButton b) const { return POINT{lefts_[b] + widths_[b] / 2, Height() / 2}; }
  int Width(ToolBarButton b) const { return widths_[b]; }
  // The glyph cell of a button, in client coordinates.
  RECT Glyph(ToolBarButton b) const { return RECT{lefts_[b] + 3, Height() / 2 - 8, lefts_[b] + 20, Height() / 2 + 8}; }
  void Click(ToolBarButton b) const;

 private:
  HWND window_;
  std::vector<int> lefts_, widths_;
};

// The green of the Start and MultiStart arrows.
bool IsGreen(COLORREF c);
// Whether the glyph cell shows that green (greyed when the button is disabled).
bool ShowsGreen(const MainToolBar& bar, ToolBarButton b);
// Where a tool bar shows that green: the left column of each glyph's green, left to right
// (columns less than a glyph apart count as one glyph).
std::vector<int> GreenGlyphs(HWND bar);
// Columns listed for a failure message: "(x1, x2, ...)".
std::string Columns(const std::vector<int>& columns);

// The tool bar's window: a child of the main window while docked, else a top-level
// window of the process; nullptr when there is none.
HWND FindMainToolBar(HWND main, DWORD process);

// The tool bar dragged off by its grip, `offset` away, floating with the drag over (no
// mouse capture left); its window, nullptr when three drags did not float it.
HWND FloatMainToolBar(const guidriver::TargetProcess& program, HWND main, POINT offset);

// Opens the Customize dialog from a bar's tool-bars popup ("&Customize...", its last
// row); nullptr when three tries opened none (on a loaded machine a click is sometimes lost).
HWND OpenCustomize(const guidriver::TargetProcess& program, HWND bar);
// Closes the Customize dialog by its Close button; whether it went.
bool CloseCustomize(HWND dialog);
