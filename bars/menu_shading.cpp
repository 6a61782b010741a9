/*
 * Builds the menu shading brush in one of two forms and selects palettes into contexts for a
 * scope. Above 8 bits per pixel the brush holds the colour itself; otherwise it names an entry of
 * a palette made with it.
 */
#include "bars/menu_shading.h"

#include "bars/drawing.h"

COLORREF dxBarMenuShadingColor(COLORREF face) { return dxBarLightRGB(face, 20, 20, 20); }

TdxBarMenuShading dxBarCreateMenuShading(COLORREF face, int bits_per_pixel) {
  TdxBarMenuShading shading;
  COLORREF color = dxBarMenuShadingColor(face);
  if (bits_per_pixel > 8) {
    shading.brush.reset(::CreateSolidBrush(color));
    return shading;
  }
  LOGPALETTE palette{};
  palette.palVersion = 0x300;
  palette.palNumEntries = 1;
  palette.palPalEntry[0] = PALETTEENTRY{GetRValue(color), GetGValue(color), GetBValue(color), 0};
  shading.palette.reset(::CreatePalette(&palette));
  // PALETTEINDEX is looked up in the palette selected in the target context, so this brush gives
  // the shading colour only while that palette is selected there.
  shading.brush.reset(::CreateSolidBrush(PALETTEINDEX(0)));
  return shading;
}

int dxBarScreenBitsPerPixel() {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 32;
  int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

TdxBarPaletteScope::TdxBarPaletteScope(HDC dc, HPALETTE palette) : dc_(dc) {
  if (!dc_ || !palette) return;
  replaced_ = ::SelectPalette(dc_, palette, FALSE);
  ::RealizePalette(dc_);
}

TdxBarPaletteScope::~TdxBarPaletteScope() {
  if (replaced_) ::SelectPalette(dc_, replaced_, FALSE);
}
