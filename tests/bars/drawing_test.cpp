#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <utility>

#include "bars/drawing.h"
#include "framework/handles.h"
#include "framework/imagelist.h"
#include "framework/picture.h"

namespace {

COLORREF Sys(int index) { return ::GetSysColor(index); }

// An off-screen 32-bit bitmap filled with one colour.
struct Sheet {
  TBitmap bitmap;
  Sheet(int width, int height, COLORREF fill) {
    bitmap.SetSize(width, height);
    bitmap.Canvas().Brush.SetColor(static_cast<TColor>(fill));
    bitmap.Canvas().FillRect(RECT{0, 0, width, height});
  }
  HDC dc() { return bitmap.Canvas().Handle(); }
  COLORREF at(int x, int y) { return bitmap.Canvas().Pixel(x, y) & 0xFFFFFF; }
};

}  // namespace

TEST(Drawing, ArrowSizeFollowsTheRectangle) {
  struct Case {
    int width;
    int size;
  } cases[] = {{15, 4}, {16, 3}, {14, 3}, {8, 3}, {0, 3}, {19, 6}};
  for (const Case& c : cases) EXPECT_EQ(dxBarArrowSize(RECT{0, 0, c.width, 20}, true), c.size) << c.width;
  EXPECT_EQ(dxBarArrowSize(RECT{0, 0, 20, 13}, false), 4);  // a right arrow measures the height (13 - 6 = 7)
}

TEST(Drawing, DownArrowFillsExactlyItsTriangle) {
  const COLORREF white = RGB(255, 255, 255);
  Sheet sheet(15, 10, white);
  dxBarDrawArrow(sheet.dc(), RECT{0, 0, 15, 10}, true, true, false, false);
  // S = 4, left = (15 - 7) / 2 = 4, top = (10 - 4) / 2 = 3: rows of 7, 5, 3 and 1 pixels.
  std::set<std::pair<int, int>> expected;
  for (int row = 0; row < 4; ++row) {
    for (int x = 4 + row; x <= 10 - row; ++x) expected.insert({x, 3 + row});
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 15; ++x) {
      bool inked = sheet.at(x, y) == Sys(COLOR_BTNTEXT);
      EXPECT_EQ(inked, expected.count({x, y}) == 1) << x << "," << y;
    }
  }
}

TEST(Drawing, DisabledArrowIsShadowWithAHighlightEdgeExceptFlat) {
  Sheet raised(15, 10, RGB(1, 2, 3));
  dxBarDrawArrow(raised.dc(), RECT{0, 0, 15, 10}, true, false, false, false);
  EXPECT_EQ(raised.at(7, 3), Sys(COLOR_BTNSHADOW));
  // The emboss: (left + S, top + S - 1) to (left + 2S - 1, top), that is (8, 6) to (11, 3).
  EXPECT_EQ(raised.at(8, 6), Sys(COLOR_BTNHIGHLIGHT));
  Sheet flat(15, 10, RGB(1, 2, 3));
  dxBarDrawArrow(flat.dc(), RECT{0, 0, 15, 10}, true, false, false, true);
  EXPECT_EQ(flat.at(8, 6), RGB(1, 2, 3));
}

TEST(Drawing, CheckerBrushAlternatesFaceAndHighlight) {
  Sheet sheet(8, 8, RGB(0, 0, 0));
  RECT all{0, 0, 8, 8};
  ::FillRect(sheet.dc(), &all, dxBarCheckerBrush());
  EXPECT_EQ(sheet.at(0, 0), Sys(COLOR_BTNFACE));
  EXPECT_EQ(sheet.at(1, 0), Sys(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(sheet.at(1, 1), Sys(COLOR_BTNFACE));
  EXPECT_EQ(sheet.at(0, 1), Sys(COLOR_BTNHIGHLIGHT));
}

TEST(Drawing, GrayBitmapAveragesAllButTheTransparentColour) {
  TBitmap bitmap;
  bitmap.SetSize(2, 1);
  bitmap.Canvas().SetPixel(0, 0, static_cast<TColor>(RGB(30, 60, 90)));
  bitmap.Canvas().SetPixel(1, 0, static_cast<TColor>(RGB(255, 0, 255)));
  dxBarGrayBitmap(bitmap.Canvas().Handle(), bitmap.Handle(), 2, 1, RGB(255, 0, 255));
  EXPECT_EQ(bitmap.Canvas().Pixel(0, 0) & 0xFFFFFF, RGB(60, 60, 60));
  EXPECT_EQ(bitmap.Canvas().Pixel(1, 0) & 0xFFFFFF, RGB(255, 0, 255));
}

TEST(Drawing, GradientRunsFromTheStartToTheEndColour) {
  TBitmap bitmap;
  bitmap.SetSize(4, 512);
  dxBarFillGradient(bitmap.Canvas(), RECT{0, 0, 4, 512}, RGB(10, 20, 30), RGB(250, 200, 100));
  EXPECT_EQ(bitmap.Canvas().Pixel(0, 0) & 0xFFFFFF, RGB(10, 20, 30));
  EXPECT_EQ(bitmap.Canvas().Pixel(0, 511) & 0xFFFFFF, RGB(250, 200, 100));
}

TEST(Drawing, LightColourStaysWithinTheComponentRange) {
  EXPECT_EQ(dxBarLightRGB(RGB(192, 192, 192), -79, -62, -18), RGB(113, 130, 174));
  EXPECT_EQ(dxBarLightRGB(RGB(10, 10, 10), -79, -62, -18), RGB(0, 0, 0));
  EXPECT_EQ(dxBarLightRGB(RGB(250, 240, 230), 10, 20, 30), RGB(255, 255, 255));
}

namespace {

// Adds a picture drawn through its canvas to an image list, masked on magenta: a copy,
// which no canvas holds, so that the list can read it.
void AddMasked(TImageList& images, const TBitmap& picture) {
  TBitmap copy;
  copy.Assign(picture);
  images.AddMasked(copy, static_cast<TColor>(RGB(255, 0, 255)));
}

// An image list with one 16 x 16 picture: a black 4 x 4 square at (6, 6) on magenta.
void SquareImage(TImageList& images) {
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas().Brush.SetColor(static_cast<TColor>(RGB(255, 0, 255)));
  image.Canvas().FillRect(RECT{0, 0, 16, 16});
  image.Canvas().Brush.SetColor(static_cast<TColor>(RGB(0, 0, 0)));
  image.Canvas().FillRect(RECT{6, 6, 10, 10});
  AddMasked(images, image);
}

}  // namespace

TEST(Drawing, DisabledGlyphIsShadowWithAHighlightOneRightAndDown) {
  TImageList images(nullptr);
  SquareImage(images);
  const COLORREF back = RGB(200, 210, 220);
  for (bool flat : {false, true}) {
    Sheet sheet(16, 16, back);
    GdiObjectHandle brush(::CreateSolidBrush(back));
    TdxBarGlyphState state;
    state.enabled = false;
    state.flat = flat;
    RECT r{0, 0, 16, 16};
    dxBarDrawGlyph(sheet.dc(), static_cast<HBRUSH>(brush.get()), r, r, nullptr, &images, 0, state, 0xFF00FF);
    EXPECT_EQ(sheet.at(7, 7), Sys(COLOR_BTNSHADOW)) << flat;
    EXPECT_EQ(sheet.at(10, 10), flat ? back : Sys(COLOR_BTNHIGHLIGHT)) << flat;
    EXPECT_EQ(sheet.at(2, 2), back) << flat;
  }
}

// A disabled glyph keeps every pixel that is its own: an image-list picture is cut out by
// the list's mask, not by the colour of its bottom-left pixel, and a bitmap by the
// transparent colour it names.
TEST(Drawing, ADisabledGlyphIsCutOutWithItsOwnTransparency) {
  // Black squares at (6, 6) and in the bottom-left corner, a white one at (12, 2), on magenta.
  TBitmap picture;
  picture.SetSize(16, 16);
  picture.Canvas().Brush.SetColor(static_cast<TColor>(RGB(255, 0, 255)));
  picture.Canvas().FillRect(RECT{0, 0, 16, 16});
  picture.Canvas().Brush.SetColor(static_cast<TColor>(RGB(0, 0, 0)));
  picture.Canvas().FillRect(RECT{6, 6, 10, 10});
  picture.Canvas().FillRect(RECT{0, 12, 4, 16});
  picture.Canvas().Brush.SetColor(static_cast<TColor>(RGB(255, 255, 255)));
  picture.Canvas().FillRect(RECT{12, 2, 14, 4});
  TImageList images(nullptr);
  AddMasked(images, picture);
  TBitmap glyph;
  glyph.Assign(picture);
  glyph.SetTransparentColor(static_cast<TColor>(RGB(255, 0, 255)));

  const COLORREF back = RGB(200, 210, 220);
  GdiObjectHandle brush(::CreateSolidBrush(back));
  TdxBarGlyphState state;
  state.enabled = false;
  state.flat = true;
  RECT r{0, 0, 16, 16};
  for (TBitmap* source : {static_cast<TBitmap*>(nullptr), &glyph}) {
    SCOPED_TRACE(source ? "bitmap" : "image list");
    Sheet sheet(16, 16, back);
    dxBarDrawGlyph(sheet.dc(), static_cast<HBRUSH>(brush.get()), r, r, source, &images, 0, state, 0xFF00FF);
    for (POINT p : {POINT{7, 7}, POINT{1, 14}, POINT{12, 2}}) EXPECT_EQ(sheet.at(p.x, p.y), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(sheet.at(2, 2), back);
  }
}

TEST(Drawing, EnabledGlyphIsCopiedWithItsTransparency) {
  TImageList images(nullptr);
  SquareImage(images);
  const COLORREF back = RGB(200, 210, 220);
  Sheet sheet(16, 16, back);
  GdiObjectHandle brush(::CreateSolidBrush(back));
  RECT r{0, 0, 16, 16};
  dxBarDrawGlyph(sheet.dc(), static_cast<HBRUSH>(brush.get()), r, r, nullptr, &images, 0, TdxBarGlyphState{}, 0xFF00FF);
  EXPECT_EQ(sheet.at(7, 7), RGB(0, 0, 0));
  EXPECT_EQ(sheet.at(2, 2), back);
  // Flat and selected: the glyph one pixel up and left, its shadow two pixels right and down of that.
  Sheet hot(16, 16, back);
  TdxBarGlyphState selected;
  selected.flat = true;
  selected.selected = true;
  dxBarDrawGlyph(hot.dc(), static_cast<HBRUSH>(brush.get()), r, r, nullptr, &images, 0, selected, 0xFF00FF);
  EXPECT_EQ(hot.at(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(hot.at(10, 10), Sys(COLOR_BTNSHADOW));
}

TEST(Drawing, AGlyphOfNoSizeDrawsNothing) {
  const COLORREF back = RGB(9, 8, 7);
  Sheet sheet(16, 16, back);
  TBitmap empty;
  TImageList images(nullptr);
  GdiObjectHandle brush(::CreateSolidBrush(RGB(0, 255, 0)));
  RECT r{0, 0, 16, 16};
  dxBarDrawGlyph(sheet.dc(), static_cast<HBRUSH>(brush.get()), r, r, &empty, &images, 0, TdxBarGlyphState{}, 0xFF00FF);
  EXPECT_EQ(sheet.at(0, 15), back);
  EXPECT_EQ(sheet.at(8, 8), back);
}

namespace {

// The button face made black for one test; the old colour comes back afterwards.
class BlackButtonFace {
 public:
  BlackButtonFace() : old_(::GetSysColor(COLOR_BTNFACE)) { Set(RGB(0, 0, 0)); }
  ~BlackButtonFace() { Set(old_); }

 private:
  static void Set(COLORREF colour) {
    INT element = COLOR_BTNFACE;
    ::SetSysColors(1, &element, &colour);
  }
  COLORREF old_;
};

}  // namespace

// On a black face the glyph shows inverted, except grey or flat-and-selected glyphs;
// whether it is down does not matter.
TEST(Drawing, OnABlackFaceTheGlyphIsInvertedUnlessGreyOrFlatAndSelected) {
  TImageList images(nullptr);
  SquareImage(images);
  BlackButtonFace black;
  const COLORREF back = RGB(0, 0, 0);
  struct Case {
    bool flat, selected, down, grayed;
    COLORREF glyph;  // the square's colour at (7, 7), or at (5, 5) when drawn raised
  } cases[] = {
      {false, false, false, false, RGB(255, 255, 255)},
      {false, false, true, false, RGB(255, 255, 255)},
      {true, true, true, false, RGB(0, 0, 0)},
      {true, false, true, false, RGB(255, 255, 255)},
      {false, false, false, true, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flat << c.selected << c.down << c.grayed);
    Sheet sheet(16, 16, RGB(40, 40, 40));
    GdiObjectHandle brush(::CreateSolidBrush(back));
    TdxBarGlyphState state;
    state.flat = c.flat;
    state.selected = c.selected;
    state.down = c.down;
    state.grayed = c.grayed;
    RECT r{0, 0, 16, 16};
    dxBarDrawGlyph(sheet.dc(), static_cast<HBRUSH>(brush.get()), r, r, nullptr, &images, 0, state, 0xFF00FF);
    EXPECT_EQ(sheet.at(7, 7), c.glyph);
    EXPECT_EQ(sheet.at(1, 1), back);
  }
}
