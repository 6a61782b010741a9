// PNG benchmark program: decodes files held in memory through the picture class, as the
// program loads pictures, and keeps the best time of REPEAT decodes of each.
//   png_bench.exe REPEAT [--no-log] FILE...   (--no-log: DetailedLog off)
// Prints "<file> <seconds>" per file, then the peak memory over the start
// ("peak_bytes <n>", the largest file held included), the largest file ("file_bytes <n>")
// and the decoded pixels of the last file ("pixel_bytes <n>").
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/streams.h"
#include "html/png_image.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

size_t PeakBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakWorkingSetSize;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: png_bench REPEAT FILE...\n");
    return 2;
  }
  int repeat = std::atoi(argv[1]);
  int first = 2;
  bool detailed_log = true;
  if (std::string(argv[2]) == "--no-log") {
    detailed_log = false;
    ++first;
  }
  size_t baseline = PeakBytes();
  size_t file_bytes = 0, pixel_bytes = 0;
  try {
    for (int i = first; i < argc; ++i) {
      TMemoryStream file;
      file.LoadFromFile(argv[i]);
      file_bytes = std::max(file_bytes, static_cast<size_t>(file.Size()));
      double best = 1e9;
      for (int k = 0; k < repeat; ++k) {
        TIpPNGImage image;
        image.DetailedLog = detailed_log;
        file.SetPosition(0);
        double t0 = Seconds();
        image.LoadFromStream(file);
        best = std::min(best, Seconds() - t0);
        pixel_bytes = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4;
      }
      std::printf("%s %.6f\n", argv[i], best);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // Over the start; the file held in memory by the benchmark counts in it.
  std::printf("peak_bytes %llu\n", static_cast<unsigned long long>(PeakBytes() - baseline));
  std::printf("file_bytes %llu\n", static_cast<unsigned long long>(file_bytes));
  std::printf("pixel_bytes %llu\n", static_cast<unsigned long long>(pixel_bytes));
  return 0;
}
