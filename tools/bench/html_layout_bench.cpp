// Parses an HTML file, lays it out at a width and paints its first screen (WIDTH × 600)
// into an off-screen bitmap with GDI, some times; reports the best time of each step:
// html_layout_bench FILE WIDTH RUNS RESULTS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "html/html_document.h"
#include "html/html_gdi_canvas.h"
#include "html/html_node_classes.h"
#include "tools/bench/lib/bench_clock.h"
#include "tools/bench/lib/read_file.h"
#include "tools/bench/lib/viewer_pictures.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: html_layout_bench FILE WIDTH RUNS RESULTS\n");
    return 2;
  }
  std::string html = ReadWholeFile(argv[1]);
  int width = std::atoi(argv[2]);
  int runs = std::atoi(argv[3]);
  const int height = 600;
  HDC dc = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  double best_parse = 1e9, best_layout = 1e9, best_paint = 1e9, best_total = 1e9;
  THtmlRect page;
  auto document = std::make_unique<TIpHtml>();
  UseViewerPictures(*document);
  for (int i = 0; i < runs; ++i) {
    TIpHtmlGdiCanvas canvas(dc);  // a new canvas: nothing measured before is reused
    double t0 = Seconds();
    document->ParseHtmlText(html);
    double t1 = Seconds();
    document->Layout(canvas, width, page);
    double t2 = Seconds();
    document->Render(canvas, {0, 0, width, height}, {0, 0});
    ::GdiFlush();
    double t3 = Seconds();
    best_parse = std::min(best_parse, t1 - t0);
    best_layout = std::min(best_layout, t2 - t1);
    best_paint = std::min(best_paint, t3 - t2);
    best_total = std::min(best_total, t3 - t0);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  std::FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "bytes %zu\nparse %.6f\nlayout %.6f\npaint %.6f\ntotal %.6f\npage_height %d\n", html.size(), best_parse,
               best_layout, best_paint, best_total, page.bottom);
  std::fclose(out);
  return 0;
}
