// The hostile pages in the native build (clang, optimised, no sanitizers), one per run (the
// peak resident size is the process's): parse, layout at 800 pixels and first paint
// (800 × 600) with fixed metrics and a canvas that draws nothing; then a reader's steps as
// the viewer's panel takes them: the first mouse move over the page, later moves, a
// selection dragged down the view, Page Down, End, and a click on a link there.
//   html_hostile_native FILE RESULTS
//   html_hostile_native write DIR BYTES   every shape's files: SHAPE.eml (its mail) and, for
//       a page shape, SHAPE.html
//   html_hostile_native list              every shape: its name, "page" or "mail", what it is
// RESULTS gets "name value" lines: bytes, parse, layout, paint, total (seconds), peak_mb,
// and the steps' seconds: move_first, move_later (the slowest of 40), drag (the slowest of
// 20 steps), page_down (the slowest of 5), end, click; then the processor time of the
// program's own thread for parse, layout, paint and the first move (parse_cpu, layout_cpu,
// paint_cpu, move_first_cpu: a loaded machine stretches the wall times, not these) and of
// the whole process, helper threads included (process_cpu); the page faults the program's
// own thread took in layout (layout_faults).
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "html/html_canvas.h"
#include "html/html_document.h"
#include "html/html_node_classes.h"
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

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
double ThreadSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
long ThreadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file);
}

struct Steps {
  double move_first = 0, move_later = 0, drag = 0, page_down = 0, end = 0, click = 0;
  double move_first_cpu = 0;
};

// The reader's steps on a laid-out and painted page, each with what the panel does for it:
// hot tracking for a move, the selection and a paint for a drag step, a paint of the new
// view for a scroll; a click on a link is hot tracking and, for a "#name" link, the jump.
Steps ReadPage(TIpHtml& document, TIpHtmlCanvas& canvas, const THtmlRect& page) {
  const int32_t width = 800, height = 600;
  Steps steps;
  int32_t top = 0;
  auto view = [&](int32_t y) { return THtmlRect{0, y, width, y + height}; };
  auto timed = [](double& slowest, auto&& step) {
    double t0 = Seconds();
    step();
    slowest = std::max(slowest, Seconds() - t0);
  };
  double cpu0 = ThreadSeconds();
  timed(steps.move_first, [&] { document.MouseMove({width / 2, top + height / 2}); });
  steps.move_first_cpu = ThreadSeconds() - cpu0;
  for (int k = 0; k < 40; ++k) {
    timed(steps.move_later, [&] { document.MouseMove({(k * 97) % width, top + (k * 61) % height}); });
  }
  THtmlPoint from{20, top + 20};
  for (int k = 1; k <= 20; ++k) {
    timed(steps.drag, [&] {
      document.SetSelection(from, {(k * 37) % width, top + k * (height - 40) / 20});
      document.Render(canvas, view(top), {0, 0});
      document.MouseMove({(k * 37) % width, top + k * (height - 40) / 20});
    });
  }
  document.SetSelection({-1, -1}, {-1, -1});
  for (int k = 0; k < 5; ++k) {
    timed(steps.page_down, [&] {
      top = std::max(0, std::min(top + height, page.bottom - height));
      document.Render(canvas, view(top), {0, 0});
      document.MouseMove({width / 2, top + height / 2});
    });
  }
  timed(steps.end, [&] {
    top = std::max(0, page.bottom - height);
    document.Render(canvas, view(top), {0, 0});
    document.MouseMove({width / 2, top + height / 2});
  });
  // A link in the last view: the first anchor whose point the hot tracking finds.
  timed(steps.click, [&] {
    for (int32_t y = top; y < top + height && document.HotNode == nullptr; y += 4) {
      for (int32_t x = 0; x < width && document.HotNode == nullptr; x += 16) document.MouseMove({x, y});
    }
    if (auto* anchor = dynamic_cast<TIpHtmlNodeA*>(document.HotNode)) {
      const std::string& href = anchor->HRef();
      if (!href.empty() && href[0] == '#') {
        if (TIpHtmlNodeA* target = document.FindAnchor(href.substr(1))) target->MakeVisible();
      }
    }
  });
  return steps;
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
  double t0 = 0, t1 = 0, t2 = 0, t3 = 0, c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  long f1 = 0, f2 = 0;
  Steps steps;
  {
    NullCanvas canvas;
    TIpHtml document;
    t0 = Seconds();
    c0 = ThreadSeconds();
    document.ParseHtmlText(html);
    t1 = Seconds();
    c1 = ThreadSeconds();
    f1 = ThreadFaults();
    THtmlRect page;
    document.Layout(canvas, 800, page);
    t2 = Seconds();
    c2 = ThreadSeconds();
    f2 = ThreadFaults();
    document.Render(canvas, {0, 0, 800, 600}, {0, 0});
    t3 = Seconds();
    c3 = ThreadSeconds();
    steps = ReadPage(document, canvas, page);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "bytes %zu\nparse %.6f\nlayout %.6f\npaint %.6f\ntotal %.6f\npeak_mb %.1f\n", html.size(), t1 - t0,
               t2 - t1, t3 - t2, t3 - t0, static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::fprintf(out, "move_first %.6f\nmove_later %.6f\ndrag %.6f\npage_down %.6f\nend %.6f\nclick %.6f\n",
               steps.move_first, steps.move_later, steps.drag, steps.page_down, steps.end, steps.click);
  std::fprintf(out, "parse_cpu %.6f\nlayout_cpu %.6f\npaint_cpu %.6f\nmove_first_cpu %.6f\nprocess_cpu %.6f\nlayout_faults %ld\n",
               c1 - c0, c2 - c1, c3 - c2, steps.move_first_cpu, CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), f2 - f1);
  std::fclose(out);
  return 0;
}
