// Drawing primitives of the command bars: the selection frame, arrows, the checker
// brush, grey bitmaps, gradients, lightened system colours and button glyphs in their
// states. All draw with raw GDI into the given device context.
#pragma once

#include <windows.h>

#include "framework/canvas.h"
#include "framework/graphics.h"

class TBitmap;
class TImageList;

// Frames the rectangle with the COLOR_HIGHLIGHT brush.
void dxBarFrameRect(HDC dc, const RECT& rect);
// Inverts a frame `thickness` pixels wide just inside the rectangle (drawn twice it is gone).
void dxBarInvertFrame(HDC dc, const RECT& rect, int thickness);

// A triangle filled and outlined in one colour.
void dxBarFillTriangle(HDC dc, POINT a, POINT b, POINT c, COLORREF color);

// The size of an arrow drawn in `rect`: from its width (down) or height (right), at least 3.
int dxBarArrowSize(const RECT& rect, bool down);
// A solid triangle centred in the rectangle, pointing down or right.
void dxBarDrawArrow(HDC dc, const RECT& rect, bool down, bool enabled, bool selected, bool flat);
// The same with the size given (at least 3).
void dxBarDrawArrowOfSize(HDC dc, const RECT& rect, int size, bool down, bool enabled, bool selected, bool flat);

// The 8 x 8 brush of COLOR_BTNHIGHLIGHT with COLOR_BTNFACE where column and row have the
// same parity; built at start-up and again when the system colours change.
HBRUSH dxBarCheckerBrush();
void CreateCheckerBrush();
void DeleteCheckerBrush();

// Turns every pixel whose colour is not `transparent` grey ((R + G + B) div 3).
void dxBarGrayBitmap(HDC dc, HBITMAP bitmap, int width, int height, COLORREF transparent);

// A vertical gradient of 256 bands from the start to the end colour.
void dxBarFillGradient(TCanvas& canvas, const RECT& rect, COLORREF start, COLORREF end);

// The system colour with the amounts added, each component kept within 0..255.
COLORREF dxBarLightColor(int sys_color_index, int add_red, int add_green, int add_blue);
COLORREF dxBarLightRGB(COLORREF color, int add_red, int add_green, int add_blue);

// Draws a button image: the bitmap when it is not empty, else image `image_index` of
// `images`, into `glyph_rect` within `dest_rect`, on `background`.
struct TdxBarGlyphState {
  bool enabled = true;
  bool grayed = false;
  bool flat = false;
  bool selected = false;
  bool down = false;
};
void dxBarDrawGlyph(HDC dc, HBRUSH background, const RECT& dest_rect, const RECT& glyph_rect, TBitmap* glyph,
                    TImageList* images, int image_index, const TdxBarGlyphState& state, TColor image_list_bk_color);
