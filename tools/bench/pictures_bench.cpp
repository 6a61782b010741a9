// Picture and tool-tip benchmark: decoding a JPEG file with the program's JPEG loader
// (libjpeg) and with the system's OLE picture loader behind the tool-tip pictures, and
// measuring a tool-tip text with the markup renderer.
//
//   pictures_bench.exe <jpeg file>
//
// Prints one line: width=<w> height=<h> jpeg_ms=<best of 10> ole_ms=<best of 10>
//                  hint_measure_us=<mean of 2000>
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "controls/html_draw.h"
#include "controls/html_picture.h"
#include "controls/jpeg_image.h"
#include "framework/streams.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

template <class F>
double BestMilliseconds(int rounds, F&& work) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    double start = Seconds();
    work();
    best = std::min(best, (Seconds() - start) * 1e3);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pictures_bench <jpeg file>\n");
    return 2;
  }
  ::CoInitialize(nullptr);
  TMemoryStream file;
  file.LoadFromFile(argv[1]);
  std::string bytes = file.DataString();

  TJPEGImage jpeg;
  double jpeg_ms = BestMilliseconds(10, [&] { jpeg.LoadFromBytes(bytes); });
  THTMLPicture picture;
  double ole_ms = BestMilliseconds(10, [&] {
    TStringStream stream(bytes);
    picture.LoadFromStream(stream);
  });

  TBitmap bitmap;
  bitmap.SetSize(1, 1);
  bitmap.Canvas().Font.SetName("Tahoma");
  bitmap.Canvas().Font.SetHeight(-11);
  THTMLCanvas canvas(bitmap.Canvas());
  THTMLDrawParams params;
  params.measure_only = true;
  THTMLDrawResult result;
  const std::string hint =
      "Parlox erstellt eine Datei <b> zizozodu.log</b>,<br>in der alle wichtigen Ereignisse aufgezeichnet werden.<br>";
  constexpr int kCalls = 2000;
  double start = Seconds();
  for (int i = 0; i < kCalls; ++i) DrawHTMLText(canvas, hint, RECT{0, 0, 1264, 0}, params, result);
  double hint_us = (Seconds() - start) * 1e6 / kCalls;

  std::printf("width=%d height=%d jpeg_ms=%.2f ole_ms=%.2f hint_measure_us=%.1f\n", jpeg.Width(), jpeg.Height(),
              jpeg_ms, ole_ms, hint_us);
  ::CoUninitialize();
  return 0;
}
