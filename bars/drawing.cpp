/*
 * Paints the parts of a command bar into the caller's device context; a glyph is first composed
 * off screen and then copied over in one blit. Glyph drawing rests on one-bit masks: a colour
 * image is reduced to a mask that separates picture from transparent pixels, and raster operations
 * then combine mask, image or brush with the background. The scope classes put back what was
 * selected before, and bitmaps are declared ahead of the contexts that hold them, so they are
 * deselected before they are deleted. The checker brush is the one object kept between calls.
 */
#include "bars/drawing.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "framework/handles.h"
#include "framework/imagelist.h"
#include "framework/picture.h"
#include "framework/dib_info.h"

namespace {

// Paints the pattern where the source is white (1) and keeps the destination elsewhere.
constexpr DWORD kPaintBrushWhereSourceSet = 0x00E20746;

// Null until first needed. The brush stays owned here: users of dxBarCheckerBrush must not delete
// it, and a handle they kept is no longer valid after CreateCheckerBrush or DeleteCheckerBrush.
HBRUSH g_checker_brush = nullptr;

// A memory device context with a bitmap selected, restored and freed on leaving.
class MemoryDC {
 public:
  // The bitmap is borrowed, not owned, and must not be selected in another context at the time,
  // since GDI lets a bitmap be in one context only.
  MemoryDC(HDC reference, HBITMAP bitmap) : dc_(::CreateCompatibleDC(reference)), bitmap_(bitmap) {
    old_ = ::SelectObject(dc_, bitmap_);
  }
  // The old bitmap goes back in first, because a bitmap still selected in a context cannot be
  // deleted by its owner.
  ~MemoryDC() {
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
  }
  // A copy would restore and delete the same context twice.
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Selects a GDI object for the scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  ~Selected() { ::SelectObject(dc_, old_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

int ClampComponent(int value) { return std::clamp(value, 0, 255); }

// Blits a one-bit mask (1 where the brush goes) with the brush at (x, y).
void PaintMask(HDC dc, HDC mask_dc, int x, int y, int width, int height, int src_width, int src_height,
               HBRUSH brush) {
  Selected selected(dc, brush);
  // When a one-bit source is blitted to colour, its 0 bits take the text colour and its 1 bits the
  // background colour. Black and white here make the 1 bits white, which is what the raster
  // operation looks for. The caller's colours are restored afterwards.
  COLORREF old_text = ::SetTextColor(dc, RGB(0, 0, 0));
  COLORREF old_back = ::SetBkColor(dc, RGB(255, 255, 255));
  ::StretchBlt(dc, x, y, width, height, mask_dc, 0, 0, src_width, src_height, kPaintBrushWhereSourceSet);
  ::SetTextColor(dc, old_text);
  ::SetBkColor(dc, old_back);
}

// Writes into a one-bit bitmap 1 where the image list keeps its picture transparent and 0
// on the picture: the picture drawn on black and on white differs exactly there.
void ImageListTransparency(HDC reference, TImageList* images, int index, HDC mask_dc, int width, int height) {
  // A red picture pixel is red on both bitmaps and cancels to black under the XOR, while a
  // transparent one is black on one and white on the other and gives white.
  GdiObjectHandle on_black(::CreateCompatibleBitmap(reference, width, height));
  GdiObjectHandle on_white(::CreateCompatibleBitmap(reference, width, height));
  MemoryDC black(reference, static_cast<HBITMAP>(on_black.get()));
  MemoryDC white(reference, static_cast<HBITMAP>(on_white.get()));
  ::PatBlt(black.get(), 0, 0, width, height, BLACKNESS);
  ::PatBlt(white.get(), 0, 0, width, height, WHITENESS);
  ::ImageList_Draw(images->Handle(), index, black.get(), 0, 0, ILD_NORMAL);
  ::ImageList_Draw(images->Handle(), index, white.get(), 0, 0, ILD_NORMAL);
  ::BitBlt(black.get(), 0, 0, width, height, white.get(), 0, 0, SRCINVERT);  // white where transparent
  // In a blit from colour to one bit, pixels equal to the source's background colour become 1 and
  // the rest 0, so white here marks the transparent places.
  COLORREF old = ::SetBkColor(black.get(), RGB(255, 255, 255));
  ::BitBlt(mask_dc, 0, 0, width, height, black.get(), 0, 0, SRCCOPY);
  ::SetBkColor(black.get(), old);
}

}  // namespace

void dxBarFrameRect(HDC dc, const RECT& rect) { ::FrameRect(dc, &rect, ::GetSysColorBrush(COLOR_HIGHLIGHT)); }

void dxBarInvertFrame(HDC dc, const RECT& r, int thickness) {
  int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  // The frame may take at most half of the shorter side. The four strips do not overlap, as a
  // pixel inverted twice would show no frame. For a 10 x 6 rectangle and thickness 4, t is 3: the
  // top and bottom strips cover everything and the side strips have height 0.
  int t = std::min(thickness, std::min(width, height) / 2);
  if (t <= 0) return;
  ::PatBlt(dc, r.left, r.top, width, t, DSTINVERT);
  ::PatBlt(dc, r.left, r.bottom - t, width, t, DSTINVERT);
  ::PatBlt(dc, r.left, r.top + t, t, height - 2 * t, DSTINVERT);
  ::PatBlt(dc, r.right - t, r.top + t, t, height - 2 * t, DSTINVERT);
}

void dxBarFillTriangle(HDC dc, POINT a, POINT b, POINT c, COLORREF color) {
  // The pen has the fill colour because Polygon draws its outline with the current pen, which
  // would otherwise show as a border.
  GdiObjectHandle pen(::CreatePen(PS_SOLID, 1, color));
  GdiObjectHandle brush(::CreateSolidBrush(color));
  HGDIOBJ old_pen = ::SelectObject(dc, pen.get());
  HGDIOBJ old_brush = ::SelectObject(dc, brush.get());
  POINT points[3] = {a, b, c};
  ::Polygon(dc, points, 3);
  ::SelectObject(dc, old_pen);
  ::SelectObject(dc, old_brush);
}

int dxBarArrowSize(const RECT& rect, bool down) {
  // An arrow of size s is 2s - 1 pixels across its base. For a down arrow in a width of 17, x is 9
  // and the size 5, whose base of 9 pixels fills the room; an x of 10 gives size 4 and a base of
  // 7. Small or negative room ends at 3.
  int x = down ? (rect.right - rect.left) - 8 : (rect.bottom - rect.top) - 6;
  int size = (x - 1) / 2 + ((x % 2 != 0) ? 1 : 0);
  return std::max(size, 3);
}

void dxBarDrawArrowOfSize(HDC dc, const RECT& rect, int size, bool down, bool enabled, bool selected, bool flat) {
  int s = std::max(size, 3);
  // Disabled wins over selected, so a disabled arrow is drawn in the shadow colour in both cases.
  int color_index = !enabled ? COLOR_BTNSHADOW : (selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  COLORREF color = ::GetSysColor(color_index);
  GdiObjectHandle pen(::CreatePen(PS_SOLID, 1, color));
  GdiObjectHandle brush(::CreateSolidBrush(color));
  int left, top;
  POINT points[3];
  if (down) {
    // The base is 2s - 1 long and the tip lies s - 1 away from it. With size 5 in a 17 x 17
    // rectangle, left is 4 and top 6, giving the points (4,6), (12,6) and (8,10).
    left = (rect.left + rect.right - (2 * s - 1)) / 2;
    top = (rect.top + rect.bottom - s) / 2;
    points[0] = {left, top};
    points[1] = {left + 2 * s - 2, top};
    points[2] = {left + s - 1, top + s - 1};
  } else {
    left = (rect.left + rect.right - s) / 2;
    top = (rect.top + rect.bottom - (2 * s - 1)) / 2;
    points[0] = {left, top};
    points[1] = {left, top + 2 * s - 2};
    points[2] = {left + s - 1, top + s - 1};
  }
  {
    Selected use_pen(dc, pen.get());
    Selected use_brush(dc, brush.get());
    ::Polygon(dc, points, 3);
  }
  // What follows gives a disabled arrow its etched look: two highlight lines along the slanted
  // edge facing right or down. LineTo does not paint its end point, so the ends lie one pixel
  // further on.
  if (enabled || flat) return;
  GdiObjectHandle highlight(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
  Selected use_highlight(dc, highlight.get());
  auto line = [dc](int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
  };
  if (down) {
    line(left + s, top + s - 1, left + 2 * s - 1, top);
    line(left + s, top + s, left + 2 * s, top);
  } else {
    line(left + s - 1, top + s, left, top + 2 * s - 1);
    line(left + s, top + s, left, top + 2 * s);
  }
}

void dxBarDrawArrow(HDC dc, const RECT& rect, bool down, bool enabled, bool selected, bool flat) {
  dxBarDrawArrowOfSize(dc, rect, dxBarArrowSize(rect, down), down, enabled, selected, flat);
}

HBRUSH dxBarCheckerBrush() {
  // A failed creation leaves the handle null, so the next call tries again.
  if (!g_checker_brush) CreateCheckerBrush();
  return g_checker_brush;
}

void CreateCheckerBrush() {
  // The old brush is freed first, so calling this again after a colour change does not leak it.
  DeleteCheckerBrush();
  HDC screen = ::GetDC(nullptr);
  GdiObjectHandle bitmap(::CreateCompatibleBitmap(screen, 8, 8));
  {
    // The inner scope takes the bitmap out of the memory context before CreatePatternBrush reads
    // it.
    MemoryDC memory(screen, static_cast<HBITMAP>(bitmap.get()));
    COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) ::SetPixel(memory.get(), x, y, (x % 2) == (y % 2) ? face : highlight);
    }
  }
  ::ReleaseDC(nullptr, screen);
  g_checker_brush = ::CreatePatternBrush(static_cast<HBITMAP>(bitmap.get()));
}

void DeleteCheckerBrush() {
  if (g_checker_brush) ::DeleteObject(g_checker_brush);
  g_checker_brush = nullptr;
}

void dxBarGrayBitmap(HDC dc, HBITMAP bitmap, int width, int height, COLORREF transparent) {
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info = Rgb32BitmapInfo(width, height);
  // Four bytes per pixel keep each row a multiple of four bytes, so the rows have no padding and
  // the buffer can be walked as one run.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // The pixels of a bitmap may be read and written only while no device context holds it.
  GdiObjectHandle placeholder;
  // dxBarDrawGlyph passes the very context that holds the bitmap, so a 1 x 1 placeholder takes its
  // place during the work.
  HGDIOBJ held = ::GetCurrentObject(dc, OBJ_BITMAP) == bitmap ? bitmap : nullptr;
  if (held) {
    placeholder.reset(::CreateBitmap(1, 1, 1, 1, nullptr));
    ::SelectObject(dc, placeholder.get());
  }
  // Puts the bitmap back on every way out, including the early return below. Declared after the
  // placeholder, it is destroyed first, so the placeholder is no longer selected when it is
  // deleted.
  struct Reselect {
    HDC dc;
    HGDIOBJ bitmap;
    ~Reselect() {
      if (bitmap) ::SelectObject(dc, bitmap);
    }
  } reselect{dc, held};
  if (!::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS)) return;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    uint8_t b = pixels[i], g = pixels[i + 1], r = pixels[i + 2];
    // The bytes lie in memory as blue, green, red and unused. Pixels of the transparent colour
    // keep their exact value, because dxBarDrawGlyph finds them by that colour afterwards. Any
    // other is averaged: red 200, green 100, blue 0 becomes 100.
    if (RGB(r, g, b) == (transparent & 0xFFFFFF)) continue;
    auto gray = static_cast<uint8_t>((r + g + b) / 3);
    pixels[i] = pixels[i + 1] = pixels[i + 2] = gray;
  }
  ::SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

void dxBarFillGradient(TCanvas& canvas, const RECT& rect, COLORREF start, COLORREF end) {
  int height = rect.bottom - rect.top;
  int top = rect.top;
  auto component = [](COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (int i = 0; i < 256; ++i) {
    // Each band's end is worked out from the full height, so rounding does not add up and the last
    // band ends exactly at the bottom. At height 512 a band has 2 rows; at heights below 256 some
    // bands are empty.
    int bottom = rect.top + ::MulDiv(i + 1, height, 256);
    // Band 0 has exactly the start colour and band 255 exactly the end colour; a falling component
    // simply gives a negative difference.
    int r = component(start, 0) + ::MulDiv(i, component(end, 0) - component(start, 0), 255);
    int g = component(start, 8) + ::MulDiv(i, component(end, 8) - component(start, 8), 255);
    int b = component(start, 16) + ::MulDiv(i, component(end, 16) - component(start, 16), 255);
    canvas.Brush.SetColor(static_cast<TColor>(RGB(r, g, b)));
    canvas.FillRect(RECT{rect.left, top, rect.right, bottom});
    top = bottom;
  }
}

COLORREF dxBarLightRGB(COLORREF color, int add_red, int add_green, int add_blue) {
  // Without the clamp RGB would keep only the low byte: 250 + 10 would turn into 4 instead of 255.
  return RGB(ClampComponent(GetRValue(color) + add_red), ClampComponent(GetGValue(color) + add_green),
             ClampComponent(GetBValue(color) + add_blue));
}

COLORREF dxBarLightColor(int sys_color_index, int add_red, int add_green, int add_blue) {
  return dxBarLightRGB(::GetSysColor(sys_color_index), add_red, add_green, add_blue);
}

// Composes the glyph in stages: background, image at its own size, one-bit mask, then the look for
// the state, stretched into place. A disabled glyph shows just its silhouette in system colours,
// an enabled one its own colours.
void dxBarDrawGlyph(HDC dc, HBRUSH background, const RECT& dest_rect, const RECT& glyph_rect, TBitmap* glyph,
                    TImageList* images, int image_index, const TdxBarGlyphState& state, TColor image_list_bk_color) {
  // A bitmap with content wins over the image list. An index outside the list leaves width and
  // height at 0, which ends the call below before anything is painted.
  bool use_bitmap = glyph && !glyph->Empty();
  bool use_images = !use_bitmap && images && image_index >= 0 && image_index < images->Count();
  int width = use_bitmap ? glyph->Width() : (use_images ? images->Width() : 0);
  int height = use_bitmap ? glyph->Height() : (use_images ? images->Height() : 0);
  int dest_width = dest_rect.right - dest_rect.left, dest_height = dest_rect.bottom - dest_rect.top;
  // A glyph without size or a place without room draws nothing.
  if (width <= 0 || height <= 0 || dest_width <= 0 || dest_height <= 0) return;

  // Off screen: the destination area filled with the background, copied once at the end.
  GdiObjectHandle buffer(::CreateCompatibleBitmap(dc, dest_width, dest_height));
  MemoryDC out(dc, static_cast<HBITMAP>(buffer.get()));
  RECT all{0, 0, dest_width, dest_height};
  // The brush origin is shifted so that a patterned background has the same phase in the buffer as
  // on the destination and joins its surroundings without a seam.
  POINT origin;
  ::SetBrushOrgEx(out.get(), -dest_rect.left, -dest_rect.top, &origin);
  ::FillRect(out.get(), &all, background);
  // The glyph's place in buffer coordinates: a glyph at (104,53) in a destination starting at
  // (100,50) lands at (4,3). Its size may differ from the image's, hence the stretching blits.
  int x = glyph_rect.left - dest_rect.left, y = glyph_rect.top - dest_rect.top;
  int w = glyph_rect.right - glyph_rect.left, h = glyph_rect.bottom - glyph_rect.top;

  // A disabled glyph is cut out with its own transparent colour (the bottom-left pixel
  // unless the bitmap fixes another one).
  COLORREF glyph_transparent = use_bitmap ? ColorToRGB(glyph->TransparentColor()) : 0;

  // The image in colour, at its own size.
  GdiObjectHandle colour(::CreateCompatibleBitmap(dc, width, height));
  MemoryDC image(dc, static_cast<HBITMAP>(colour.get()));
  if (use_bitmap) {
    MemoryDC source(dc, glyph->Handle());
    ::BitBlt(image.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
  } else {
    // The image list paints over this colour, so its transparent pixels carry it and can be
    // recognised by it.
    GdiObjectHandle bk(::CreateSolidBrush(ColorToRGB(image_list_bk_color)));
    RECT r{0, 0, width, height};
    ::FillRect(image.get(), &r, static_cast<HBRUSH>(bk.get()));
    ::ImageList_Draw(images->Handle(), image_index, image.get(), 0, 0, ILD_NORMAL);
  }
  // The bottom-left pixel decides for an enabled glyph: every pixel of that colour counts as
  // transparent, wherever it lies.
  COLORREF transparent = ::GetPixel(image.get(), 0, height - 1);

  // The mask: 1 on the transparent pixels, 0 on the glyph.
  GdiObjectHandle mono(::CreateBitmap(width, height, 1, 1, nullptr));
  MemoryDC mask(dc, static_cast<HBITMAP>(mono.get()));

  if (!state.enabled) {
    if (use_bitmap) {
      COLORREF old = ::SetBkColor(image.get(), glyph_transparent);
      ::BitBlt(mask.get(), 0, 0, width, height, image.get(), 0, 0, SRCCOPY);
      ::SetBkColor(image.get(), old);
    } else {
      ImageListTransparency(dc, images, image_index, mask.get(), width, height);
    }
    ::PatBlt(mask.get(), 0, 0, width, height, DSTINVERT);  // 1 on the glyph
    // The highlight goes in first, one pixel down and to the right, and the shadow covers most of
    // it. The rim that remains makes the glyph look engraved; the reverse order would spoil it.
    if (!state.flat) PaintMask(out.get(), mask.get(), x + 1, y + 1, w, h, width, height, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    PaintMask(out.get(), mask.get(), x, y, w, h, width, height, ::GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    // Greying comes before the mask is made and leaves the transparent colour alone, so the
    // comparison that follows still finds the same pixels.
    if (state.grayed) dxBarGrayBitmap(image.get(), static_cast<HBITMAP>(colour.get()), width, height, transparent);
    COLORREF old = ::SetBkColor(image.get(), transparent);
    ::BitBlt(mask.get(), 0, 0, width, height, image.get(), 0, 0, SRCCOPY);
    ::SetBkColor(image.get(), old);
    bool raised = state.flat && state.selected && !state.down;
    if (raised) {
      // PaintMask paints where the mask is 1, but here 1 means transparent, so the shadow needs an
      // inverted copy.
      GdiObjectHandle inverted(::CreateBitmap(width, height, 1, 1, nullptr));
      MemoryDC glyph_mask(dc, static_cast<HBITMAP>(inverted.get()));
      ::BitBlt(glyph_mask.get(), 0, 0, width, height, mask.get(), 0, 0, NOTSRCCOPY);
      // The glyph moves up and left by one while its shadow falls one pixel down and right of the
      // original place: from x 4, the glyph goes to 3 and the shadow to 5.
      x -= 1;
      y -= 1;
      PaintMask(out.get(), glyph_mask.get(), x + 2, y + 2, w, h, width, height, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
    // The transparent pixels of the colour image become white.
    ::SetTextColor(image.get(), RGB(0, 0, 0));
    ::SetBkColor(image.get(), RGB(255, 255, 255));
    ::BitBlt(image.get(), 0, 0, width, height, mask.get(), 0, 0, SRCPAINT);
    COLORREF old_text = ::SetTextColor(out.get(), RGB(0, 0, 0));
    COLORREF old_back = ::SetBkColor(out.get(), RGB(255, 255, 255));
    // Normally the mask whitens the glyph's place and the AND puts the image there, with its white
    // surround keeping the background. On a black button face the place is blackened instead and
    // the inverted image is merged in, so a black glyph comes out white and stays visible.
    bool black_face = ::GetSysColor(COLOR_BTNFACE) == RGB(0, 0, 0) && !state.grayed && !(state.flat && state.selected);
    if (black_face) {
      ::StretchBlt(out.get(), x, y, w, h, mask.get(), 0, 0, width, height, SRCAND);
      ::StretchBlt(out.get(), x, y, w, h, image.get(), 0, 0, width, height, MERGEPAINT);
    } else {
      ::StretchBlt(out.get(), x, y, w, h, mask.get(), 0, 0, width, height, MERGEPAINT);
      ::StretchBlt(out.get(), x, y, w, h, image.get(), 0, 0, width, height, SRCAND);
    }
    ::SetTextColor(out.get(), old_text);
    ::SetBkColor(out.get(), old_back);
  }
  ::SetBrushOrgEx(out.get(), origin.x, origin.y, nullptr);
  ::BitBlt(dc, dest_rect.left, dest_rect.top, dest_width, dest_height, out.get(), 0, 0, SRCCOPY);
}
