// Layout with GDI fonts and painting on an off-screen bitmap under Wine: the mail corpus
// is rendered at 600 pixels into render/<page>.bmp (beside the test program) for a look,
// and a few pixels are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "html/html_gdi_canvas.h"
#include "html/html_node_classes.h"
#include "tests/html/html_test_support.h"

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
