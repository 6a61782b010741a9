// Parses an HTML file with the engine's parser some times and reports the best time and
// the memory the parsed document takes: html_parse_bench FILE RUNS RESULTS.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>

#include "html/html_document.h"
#include "html/html_node_classes.h"
#include "tools/bench/lib/bench_clock.h"
#include "tools/bench/lib/read_file.h"

namespace {

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
  return counters.PagefileUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: html_parse_bench FILE RUNS RESULTS\n");
    return 2;
  }
  std::string html = ReadWholeFile(argv[1]);
  int runs = std::atoi(argv[2]);
  double best = 1e9;
  size_t nodes = 0, memory = 0;
  // One document parses the page again and again, as a frame does with the pages it shows.
  auto document = std::make_unique<TIpHtml>();
  for (int i = 0; i < runs; ++i) {
    size_t before = PrivateBytes();
    double t0 = Seconds();
    document->ParseHtmlText(html);
    double t1 = Seconds();
    if (t1 - t0 < best) best = t1 - t0;
    size_t after = PrivateBytes();
    if (after > before && after - before > memory) memory = after - before;
    nodes = 0;
    document->HtmlNode->EnumChildren([&](TIpHtmlNode*, void*) { ++nodes; }, nullptr);
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "bytes %zu\nseconds %.6f\nnodes %zu\nmemory_bytes %zu\n", html.size(), best, nodes, memory);
  std::fclose(out);
  return 0;
}
