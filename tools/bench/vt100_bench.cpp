// VT100 benchmark program: a captured terminal stream in 4 KB blocks (as the socket
// delivers them) through the VT100 parser and emulator logic into the screen buffer.
//   vt100_bench.exe STREAM RESULTS [SCREEN]
// RESULTS receives "name value" lines: bytes, seconds, peak memory over the baseline;
// SCREEN the final screen as text.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "terminal/vt100_logic.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  ::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
  return counters.PeakPagefileUsage;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vt100_bench STREAM RESULTS [SCREEN]\n");
    return 2;
  }
  HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  const size_t baseline = PrivateBytes();
  TIpVT100Logic logic;
  logic.KeyMap().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100KeyMap");
  logic.CharSets().LoadFromRes(::GetModuleHandleW(nullptr), "IPVT100CharSet");
  // Read a megabyte at a time (a file read costs a round trip to the wineserver), handed
  // on in 4 KB blocks as the socket delivers them.
  std::vector<uint8_t> chunk(1 << 20);
  uint64_t total = 0;
  const double start = Seconds();
  DWORD got = 0;
  while (::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0) {
    for (DWORD at = 0; at < got; at += 4096) logic.ProcessBlock(chunk.data() + at, std::min<DWORD>(4096, got - at));
    total += got;
  }
  const double seconds = Seconds() - start;
  ::CloseHandle(file);
  const size_t peak = PrivateBytes();

  if (FILE* out = std::fopen(argv[2], "wb")) {
    std::fprintf(out, "bytes %llu\nseconds %.4f\npeak_over_baseline_bytes %llu\n", static_cast<unsigned long long>(total),
                 seconds, static_cast<unsigned long long>(peak > baseline ? peak - baseline : 0));
    std::fclose(out);
  }
  if (argc > 3) {
    if (FILE* screen = std::fopen(argv[3], "wb")) {
      TIpTerminalBuffer& b = logic.Buffer();
      for (int row = 1; row <= b.RowCount(); ++row) {
        std::string text(reinterpret_cast<const char*>(b.GetLineCharPtr(row)), static_cast<size_t>(b.ColCount()));
        text.erase(text.find_last_not_of(' ') + 1);
        std::fprintf(screen, "%s\n", text.c_str());
      }
      std::fclose(screen);
    }
  }
  return 0;
}
