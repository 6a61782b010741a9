// Layout with GDI fonts and painting on an off-screen bitmap under Wine: the mail corpus
// is rendered at 600 pixels into render/<page>.bmp (beside the test program) for a look,
// and a few pixels are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/canvas.h"
#include "framework/picture.h"
#include "html/animated_picture.h"
#include "html/html_gdi_canvas.h"
#include "html/html_node_classes.h"
#include "tests/html/fixed_canvas.h"
#include "tests/html/html_test_support.h"
#include "tests/html/test_pictures.h"

namespace {

// A 24-bit top-down bitmap selected into a memory context.
class TRenderBitmap {
 public:
  TRenderBitmap(int width, int height) : width_(width), height_(height), dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = ::SelectObject(dc_, bitmap_);
  }
  ~TRenderBitmap() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return (width_ * 3 + 3) & ~3; }
  // Red in the low byte, as colours are written.
  TColor Pixel(int x, int y) const {
    const unsigned char* p = bits_ + y * Stride() + x * 3;
    return p[2] | (p[1] << 8) | (p[0] << 16);
  }
  void SaveBmp(const std::string& path) const {
    ::GdiFlush();
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width_;
    header.biHeight = -height_;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    DWORD size = static_cast<DWORD>(Stride()) * static_cast<DWORD>(height_);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + size;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(bits_, 1, size, out);
    std::fclose(out);
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  unsigned char* bits_ = nullptr;
};

// Lays `html` out at `width` and paints the whole page; the bitmap is at most 4000 high.
std::unique_ptr<TRenderBitmap> Render(TIpHtml& doc, int width) {
  // No pictures are fetched here: the default picture stands in for each.
  if (!doc.OnGetImage) {
    doc.OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
        [](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&) {});
  }
  TRenderBitmap measure(1, 1);
  THtmlRect page;
  {
    TIpHtmlGdiCanvas canvas(measure.Dc());
    doc.Layout(canvas, width, page);
  }
  int height = page.bottom > 4000 ? 4000 : page.bottom < 1 ? 1 : page.bottom;
  auto bitmap = std::make_unique<TRenderBitmap>(page.right, height);
  TIpHtmlGdiCanvas canvas(bitmap->Dc());
  // The same layout on the new canvas (its fonts measure alike).
  doc.Layout(canvas, width, page);
  doc.Render(canvas, {0, 0, page.right, height}, {0, 0});
  return bitmap;
}

}  // namespace

TEST(HtmlGdiRender, CorpusPagesRenderToBitmaps) {
  ::CreateDirectoryA("render", nullptr);
  std::vector<std::string> pages = html_test::ListFiles(html_test::DataPath("corpus"), ".html");
  ASSERT_GE(pages.size(), 5u);
  for (const std::string& path : pages) {
    auto doc = html_test::Parse(html_test::ReadFile(path));
    auto bitmap = Render(*doc, 600);
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    bitmap->SaveBmp("render/" + name.substr(0, name.size() - 5) + ".bmp");
  }
}

TEST(HtmlGdiRender, PageColourTextAndRule) {
  auto doc = html_test::Parse("<BODY BGCOLOR=#FFFFC0><P>Hello <B>world</B><HR></BODY>");
  doc->MarginWidth = doc->MarginHeight = 10;
  auto bitmap = Render(*doc, 300);
  EXPECT_EQ(bitmap->Pixel(2, 2), 0xC0FFFF);
  // Some dark text pixels in the first line, a grey rule below it.
  bool ink = false;
  int rule_y = -1;
  for (int y = 10; y < 80 && rule_y < 0; ++y) {
    for (int x = 10; x < 200; ++x) {
      if (bitmap->Pixel(x, y) == 0x000000 && y < 50) ink = true;
    }
    if (bitmap->Pixel(150, y) == 0x808080) rule_y = y;
  }
  EXPECT_TRUE(ink);
  EXPECT_GT(rule_y, 20);
}

TEST(HtmlGdiRender, GdiMeasuresFontsAndStyles) {
  TRenderBitmap bitmap(1, 1);
  TIpHtmlGdiCanvas canvas(bitmap.Dc());
  canvas.SetFont("Arial", 12, 0);
  THtmlSize plain = canvas.TextExtent("Hello world");
  THtmlFontMetrics metrics = canvas.TextMetrics();
  canvas.SetFont("Arial", 24, 0);
  THtmlSize large = canvas.TextExtent("Hello world");
  EXPECT_GT(plain.cx, 30);
  EXPECT_GT(large.cx, plain.cx * 3 / 2);
  EXPECT_GT(metrics.Ascent, metrics.Descent);
  EXPECT_EQ(metrics.Height, metrics.Ascent + metrics.Descent);
}

// A page may name any number of made-up faces: each measures as GDI shows a name it does
// not know, also past the number of names the program asks GDI about, and an installed
// face named after them is still itself.
TEST(HtmlGdiRender, MadeUpFaceNamesMeasureAsGdiShowsThem) {
  TRenderBitmap bitmap(1, 1);
  auto unknown_face_width = [&](const char* name, const char* text) {
    LOGFONTA font{};
    font.lfHeight = -::MulDiv(12, ::GetDeviceCaps(bitmap.Dc(), LOGPIXELSY), 72);
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, name, LF_FACESIZE);
    HFONT handle = ::CreateFontIndirectA(&font);
    HGDIOBJ previous = ::SelectObject(bitmap.Dc(), handle);
    SIZE size{};
    ::GetTextExtentPoint32A(bitmap.Dc(), text, lstrlenA(text), &size);
    ::SelectObject(bitmap.Dc(), previous);
    ::DeleteObject(handle);
    return size.cx;
  };
  const int32_t expected = unknown_face_width("Made Up Face", "Hello world iii MMM");
  TIpHtmlGdiCanvas canvas(bitmap.Dc());
  for (int i = 0; i < 1500; ++i) {
    canvas.SetFont("Made Up " + std::to_string(i), 12, 0);
    ASSERT_EQ(canvas.TextExtent("Hello world iii MMM").cx, expected) << i;
  }
  canvas.SetFont("Courier New", 12, 0);
  EXPECT_EQ(canvas.TextExtent("iii").cx, canvas.TextExtent("MMM").cx);
  EXPECT_EQ(canvas.TextExtent("iii").cx, unknown_face_width("Courier New", "iii"));
}

namespace {

constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000;

// An 8 x 8 tile: red in the top-left quarter, blue elsewhere.
TPicture* TilePicture() { return html_test::QuarteredPicture(8, 8, kBlue, kRed); }

}  // namespace

// The BODY's BACKGROUND is asked for once, against the document's base, and tiled from the
// page origin over the margins and the page, also where the view starts inside a tile.
TEST(HtmlGdiRender, BackgroundPictureIsTiledFromThePageOrigin) {
  auto doc = html_test::Parse(
      "<HTML><HEAD><BASE HREF=\"http://test/mail/\"></HEAD><BODY BACKGROUND=\"kachel.bmp\"><P>x</P></BODY></HTML>");
  doc->MarginWidth = doc->MarginHeight = 10;
  std::vector<std::string> asked;
  doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
      [&asked](TIpHtml*, TIpHtmlNode*, const std::string& url, TPicture*& picture) {
        asked.push_back(url);
        picture = TilePicture();
      });
  auto bitmap = Render(*doc, 100);
  ASSERT_NE(doc->Body->BgPicture, nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"http://test/mail/kachel.bmp"}));
  struct Spot {
    int x, y;
    TColor colour;
  } spots[] = {{1, 1, kRed}, {5, 1, kBlue}, {1, 5, kBlue}, {9, 9, kRed}, {50, 2, kRed}, {54, 2, kBlue}, {98, 1, kRed}};
  for (const Spot& s : spots) EXPECT_EQ(bitmap->Pixel(s.x, s.y), s.colour) << s.x << "," << s.y;
  // The word on top is drawn without a box of its own: no white pixel anywhere.
  int white = 0;
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) white += bitmap->Pixel(x, y) == 0xFFFFFF ? 1 : 0;
  }
  EXPECT_EQ(white, 0);
  bitmap->SaveBmp("render/background.bmp");

  // Seen from page row 4 on, the view starts in the blue half of the first tile row.
  TRenderBitmap scrolled(100, 20);
  TIpHtmlGdiCanvas canvas(scrolled.Dc());
  THtmlRect page;
  doc->Layout(canvas, 100, page);
  doc->Render(canvas, {0, 4, 100, 24}, {0, 0});
  EXPECT_EQ(scrolled.Pixel(1, 0), kBlue);
  EXPECT_EQ(scrolled.Pixel(1, 4), kRed);
  EXPECT_EQ(asked.size(), 1u);  // asked for once
}

namespace {

// A tile whose freeing is counted.
class TCountedTile : public TPicture {
 public:
  ~TCountedTile() override { ++freed; }
  static inline int freed = 0;
};

}  // namespace

// Without a picture the page colour shows; a picture that arrives later repaints the page
// and is tiled from then on. The picture the page has, handed over again, stays.
TEST(HtmlGdiRender, BackgroundPictureThatArrivesLater) {
  auto doc = html_test::Parse("<BODY BACKGROUND=spaeter.bmp BGCOLOR=#00FF00>x</BODY>");
  doc->MarginWidth = doc->MarginHeight = 10;
  doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
      [](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&) {});
  int repaints = 0;
  doc->OnInvalidateRect = TEvent<TIpHtml*, const THtmlRect&>::FromCallable([&](TIpHtml*, const THtmlRect&) { ++repaints; });
  auto before = Render(*doc, 100);
  EXPECT_EQ(before->Pixel(1, 1), 0x00FF00);
  auto* tile = html_test::QuarteredPicture<TCountedTile>(8, 8, kBlue, kRed);
  doc->Body->LoadImages(tile);
  EXPECT_EQ(repaints, 1);
  auto after = Render(*doc, 100);
  EXPECT_EQ(after->Pixel(1, 1), kRed);
  EXPECT_EQ(after->Pixel(5, 5), kBlue);
  doc->Body->LoadImages(tile);
  EXPECT_EQ(doc->Body->BgPicture, tile);
  EXPECT_EQ(TCountedTile::freed, 0);
  EXPECT_EQ(repaints, 2);
  auto again = Render(*doc, 100);
  EXPECT_EQ(again->Pixel(1, 1), kRed);
  EXPECT_EQ(again->Pixel(5, 5), kBlue);
  doc.reset();
  EXPECT_EQ(TCountedTile::freed, 1);
}

// A new canvas resets the pictures' sizes with the other layout caches: a picture that
// changed its size meanwhile is laid out at its new size.
TEST(HtmlGdiRender, ANewCanvasSizesPicturesAgain) {
  auto doc = html_test::Parse("<BODY><IMG SRC=bild.bmp>");
  doc->MarginWidth = doc->MarginHeight = 0;
  TPicture* served = TilePicture();
  doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
      [&served](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*& picture) { picture = served; });
  TFixedCanvas first, second;
  THtmlRect page;
  doc->Layout(first, 200, page);
  auto* image = dynamic_cast<TIpHtmlNodeIMG*>(doc->Body->ChildNode(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Element->Box, (THtmlRect{0, 0, 8, 8}));
  served->Bitmap().SetSize(40, 30);
  doc->Layout(second, 200, page);
  EXPECT_EQ(image->Element->Box, (THtmlRect{0, 0, 40, 30}));
}

namespace {

// An animated picture that records the canvases it is drawn on.
class TRecordingAnimation : public TIpAnimatedGraphic {
 public:
  void SaveToStream(TStream&) override {}
  void Draw(TCanvas& canvas, const RECT& r) override {
    TIpAnimatedGraphic::Draw(canvas, r);
    ++draws;
  }
  int draws = 0;
};

}  // namespace

// Drawing on the engine's canvas of a paint leaves no reference to that canvas in an
// animated picture: later frames are not drawn on a canvas that is gone.
TEST(HtmlGdiRender, AnimatedPictureForgetsThePaintCanvas) {
  TRenderBitmap target(20, 20);
  TRecordingAnimation animation;
  animation.SetWidth(10);
  animation.SetHeight(10);
  animation.AggressiveDrawing = true;
  {
    TIpHtmlGdiCanvas canvas(target.Dc());
    canvas.DrawGraphic(animation, {0, 0, 10, 10});
  }
  EXPECT_EQ(animation.draws, 1);
  EXPECT_EQ(animation.DrawingCanvas, nullptr);
}

namespace {

// The engine's GDI canvas, counting the pictures drawn.
class TCountingCanvas : public TIpHtmlGdiCanvas {
 public:
  using TIpHtmlGdiCanvas::TIpHtmlGdiCanvas;
  void DrawGraphic(TGraphic& graphic, const THtmlRect& rect) override {
    ++pictures;
    TIpHtmlGdiCanvas::DrawGraphic(graphic, rect);
  }
  int pictures = 0;
};

}  // namespace

// A background picture of one pixel covers the view with a few drawings of a sheet of its
// copies, not with one drawing a pixel; a large one is drawn tile by tile.
TEST(HtmlGdiRender, BackgroundPicturesOfAnySizeCoverTheView) {
  struct Case {
    int width, height;
    int most_drawings;
    std::vector<std::pair<POINT, TColor>> spots;
  } cases[] = {
      {1, 1, 16, {{{0, 0}, 0x00FF00}, {{799, 599}, 0x00FF00}, {{400, 300}, 0x00FF00}}},
      {3, 700, 4, {{{0, 0}, 0x00FF00}, {{799, 599}, 0x00FF00}}},
      {300, 300, 9, {{{1, 1}, kRed}, {{160, 1}, kBlue}, {{301, 1}, kRed}, {{301, 301}, kRed}, {{599, 599}, kBlue}}},
  };
  for (const Case& c : cases) {
    auto doc = html_test::Parse("<BODY BACKGROUND=muster.bmp></BODY>");
    bool quarter = c.width >= 300;
    doc->OnGetImage = TEvent<TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*&>::FromCallable(
        [&](TIpHtml*, TIpHtmlNode*, const std::string&, TPicture*& picture) {
          picture = quarter ? html_test::QuarteredPicture(c.width, c.height, kBlue, kRed)
                            : html_test::QuarteredPicture(c.width, c.height, 0x00FF00, 0x00FF00);
        });
    TRenderBitmap target(800, 600);
    TCountingCanvas canvas(target.Dc());
    THtmlRect page;
    doc->Layout(canvas, 800, page);
    doc->Render(canvas, {0, 0, 800, 600}, {0, 0});
    EXPECT_LE(canvas.pictures, c.most_drawings) << c.width << "x" << c.height;
    for (const auto& [at, colour] : c.spots) {
      EXPECT_EQ(target.Pixel(at.x, at.y), colour) << c.width << "x" << c.height << " at " << at.x << "," << at.y;
    }
  }
}
