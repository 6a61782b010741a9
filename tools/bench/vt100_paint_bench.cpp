// VT100 painting benchmark: a captured terminal stream shown in a visible terminal window
// with lazy display, fed as the socket control feeds it (4 KB blocks as messages).
//   vt100_paint_bench.exe STREAM RESULTS
// Two runs: as fast as the window takes the blocks, and paced at 10 MB/s. RESULTS receives
// "name value" lines: seconds, the seconds spent painting, and for the paced run how far
// the display fell behind the stream at its end.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/form.h"
#include "terminal/terminal_control.h"
#include "terminal/vt100_emulator.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

// The VT100 emulator with its painting timed.
class TimedEmulator : public TIpVT100Emulator {
 public:
  using TIpVT100Emulator::TIpVT100Emulator;
  void LazyPaint() override {
    const double t0 = Seconds();
    TIpVT100Emulator::LazyPaint();
    painting += Seconds() - t0;
    ++paints;
  }
  void Paint() override {
    const double t0 = Seconds();
    TIpVT100Emulator::Paint();
    painting += Seconds() - t0;
    ++paints;
  }
  double painting = 0;
  int paints = 0;
};

struct Window {
  Window() : form(std::make_unique<TForm>(nullptr)) {
    form->SetCaption("VT100 painting benchmark");
    terminal = new TIpTerminal(form.get());
    terminal->SetParent(form.get());
    terminal->SetBounds(0, 0, 700, 320);
    emulator = new TimedEmulator(form.get());
    terminal->SetEmulator(emulator);
    form->SetClientSize(700, 320);
    form->Show();
    Application->ProcessMessages();
  }
  std::unique_ptr<TForm> form;
  TIpTerminal* terminal = nullptr;
  TimedEmulator* emulator = nullptr;
};

void Post(HWND window, const std::string& stream, size_t at, size_t count) {
  ::PostMessageW(window, kIpMsgReceivedBytes,
                 reinterpret_cast<WPARAM>(IpAllocReceivedCopy(reinterpret_cast<const uint8_t*>(stream.data()) + at, count)),
                 static_cast<LPARAM>(count));
}

bool Pending(HWND window) {
  MSG msg;
  return ::PeekMessageW(&msg, window, kIpMsgReceivedBytes, kIpMsgDrainTerminal, PM_NOREMOVE) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vt100_paint_bench STREAM RESULTS\n");
    return 2;
  }
  std::string stream;
  if (FILE* in = std::fopen(argv[1], "rb")) {
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof(block), in)) > 0) stream.append(block, got);
    std::fclose(in);
  }
  const size_t kBlock = 4096;
  std::string results;
  {
    // As fast as the window takes it: a block is posted when the previous one is processed.
    Window w;
    HWND window = w.terminal->Handle();
    const double t0 = Seconds();
    for (size_t at = 0; at < stream.size(); at += kBlock) {
      Post(window, stream, at, std::min(kBlock, stream.size() - at));
      do {
        Application->ProcessMessages();
      } while (Pending(window));
    }
    const double seconds = Seconds() - t0;
    results += "fast_seconds " + std::to_string(seconds) + "\nfast_painting_seconds " + std::to_string(w.emulator->painting) +
               "\nfast_paints " + std::to_string(w.emulator->paints) + "\n";
  }
  {
    // Paced at 10 MB/s: each block is due at its time; the lag is how late the last is shown.
    Window w;
    HWND window = w.terminal->Handle();
    const double rate = 10.0 * 1048576.0;
    const double t0 = Seconds();
    double worst_lag = 0;
    for (size_t at = 0; at < stream.size(); at += kBlock) {
      const double due = t0 + static_cast<double>(at) / rate;
      while (Seconds() < due) {
        Application->ProcessMessages();
        if (Seconds() < due - 0.002) ::Sleep(1);
      }
      Post(window, stream, at, std::min(kBlock, stream.size() - at));
      do {
        Application->ProcessMessages();
      } while (Pending(window));
      worst_lag = std::max(worst_lag, Seconds() - due);
    }
    const double seconds = Seconds() - t0;
    results += "paced_seconds " + std::to_string(seconds) + "\npaced_ideal_seconds " +
               std::to_string(static_cast<double>(stream.size()) / rate) + "\npaced_worst_lag_seconds " +
               std::to_string(worst_lag) + "\npaced_painting_seconds " + std::to_string(w.emulator->painting) +
               "\npaced_paints " + std::to_string(w.emulator->paints) + "\n";
  }
  results += "bytes " + std::to_string(stream.size()) + "\n";
  if (FILE* out = std::fopen(argv[2], "wb")) {
    std::fputs(results.c_str(), out);
    std::fclose(out);
  }
  return 0;
}
