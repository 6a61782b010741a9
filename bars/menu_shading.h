// The brush that rarely used menu entries are drawn on: the button face lightened by 20 in
// each component. A palette display (8 bits per pixel or less) gets the colour as a
// one-entry palette, and the brush is that palette's entry 0.
#pragma once

#include <windows.h>

#include "framework/handles.h"

// COLOR_BTNFACE with 20 added to each component (capped at 255).
COLORREF dxBarMenuShadingColor(COLORREF face);

struct TdxBarMenuShading {
  GdiObjectHandle brush;
  GdiObjectHandle palette;  // none on displays with more than 8 bits per pixel

  HBRUSH Brush() const { return static_cast<HBRUSH>(brush.get()); }
  HPALETTE Palette() const { return static_cast<HPALETTE>(palette.get()); }
};
TdxBarMenuShading dxBarCreateMenuShading(COLORREF face, int bits_per_pixel);
// The screen's colour depth (bits per pixel times planes).
int dxBarScreenBitsPerPixel();

// Selects and realizes a palette in a context for the scope (nothing for none).
class TdxBarPaletteScope {
 public:
  TdxBarPaletteScope(HDC dc, HPALETTE palette);
  ~TdxBarPaletteScope();
  TdxBarPaletteScope(const TdxBarPaletteScope&) = delete;
  TdxBarPaletteScope& operator=(const TdxBarPaletteScope&) = delete;

 private:
  HDC dc_;
  HPALETTE replaced_ = nullptr;
};
