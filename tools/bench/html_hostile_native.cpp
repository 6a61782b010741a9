// The hostile pages in the native build (clang, optimised, no sanitizers), one per run (the
// peak resident size is the process's): parse, layout at 800 pixels and first paint
// (800 × 600) with fixed metrics and a canvas that draws nothing.
//   html_hostile_native FILE RESULTS
//   html_hostile_native write DIR BYTES   every shape's files: SHAPE.eml (its mail) and, for
//       a page shape, SHAPE.html
//   html_hostile_native list              every shape: its name, "page" or "mail", what it is
// RESULTS gets "name value" lines: bytes, parse, layout, paint, total (seconds), peak_mb.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "html/html_canvas.h"
#include "html/html_document.h"
#include "tests/html/hostile_shapes.h"

namespace {

// Every character 7 pixels wide, a blank 3; fonts 16 high.
class NullCanvas : public TIpHtmlCanvas {
 public:
  void SetFont(const std::string&, int32_t, uint8_t) override {}
  THtmlSize TextExtent(std::string_view text) override {
    int64_t width = 0;
    for (char c : text) width += c == ' ' ? 3 : 7;
    return {static_cast<int32_t>(width > 1000000000 ? 1000000000 : width), 16};
  }
  THtmlFontMetrics TextMetrics() override { return {16, 13, 3}; }
  void SetTextColor(TColor) override {}
  void TextOut(int32_t, int32_t, std::string_view) override { ++drawn; }
  void FillRect(const THtmlRect&, TColor) override { ++drawn; }
  void FrameRect(const THtmlRect&, TColor) override { ++drawn; }
  void Line(THtmlPoint, THtmlPoint, TColor) override { ++drawn; }
  void Polygon(const THtmlPoint*, int, TColor) override { ++drawn; }
  void Ellipse(const THtmlRect&, TColor, TColor) override { ++drawn; }
  void InvertRect(const THtmlRect&) override { ++drawn; }
  long drawn = 0;
};

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file);
}

int WriteShapes(const std::string& dir, size_t bytes) {
  for (const hostile::Shape& shape : hostile::Shapes()) {
    std::string base = dir + "/" + shape.name;
    if (!shape.mail && !WriteFileBytes(base + ".html", hostile::Page(shape.name, bytes))) return 1;
    if (!WriteFileBytes(base + ".eml", hostile::Mail(shape.name, bytes))) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "write") return WriteShapes(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 2 && std::string(argv[1]) == "list") {
    for (const hostile::Shape& shape : hostile::Shapes()) std::printf("%s %s %s\n", shape.name, shape.mail ? "mail" : "page", shape.what);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: html_hostile_native FILE RESULTS | write DIR BYTES | list\n");
    return 2;
  }
  std::string html;
  {
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    html = bytes.str();
  }
  if (html.empty()) return 2;
  double t0 = 0, t1 = 0, t2 = 0, t3 = 0;
  {
    NullCanvas canvas;
    TIpHtml document;
    t0 = Seconds();
    document.ParseHtmlText(html);
    t1 = Seconds();
    THtmlRect page;
    document.Layout(canvas, 800, page);
    t2 = Seconds();
    document.Render(canvas, {0, 0, 800, 600}, {0, 0});
    t3 = Seconds();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "bytes %zu\nparse %.6f\nlayout %.6f\npaint %.6f\ntotal %.6f\npeak_mb %.1f\n", html.size(), t1 - t0,
               t2 - t1, t3 - t2, t3 - t0, static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::fclose(out);
  return 0;
}
