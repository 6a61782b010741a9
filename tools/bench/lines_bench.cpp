// Received-line throughput: the same stream of CRLF lines from a local peer, once through
// a plain blocking recv loop that only counts line ends (reading in the client's block
// size), once through a client component to OnReadLine. Prints lines per second and MB/s
// for both, and the memory the process needed beyond its start.
//   lines_bench.exe PORT LINES ROUNDS [RECEIVE_BUFFER_SIZE]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/strings.h"
#include "net/client.h"
#include "net/socket_line_assembler.h"
#include "net/winsock_access.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

// Returns a process-wide high-water mark that never falls. The difference between two calls
// therefore shows only growth past every earlier peak, and a round that fits in memory already
// used reports +0.0.
size_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakWorkingSetSize;
}

// A blocking recv loop counting LF bytes.
uint64_t PlainLoop(uint16_t port, size_t buffer_size, uint64_t& bytes) {
  TIpWinSockAccess& ws = IpWinSockAccess();
  const SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = ws.htons(port);
  a.sin_addr.s_addr = ws.inet_addr("127.0.0.1");
  if (ws.connect(s, reinterpret_cast<sockaddr*>(&a), int{sizeof(a)}) != 0) {
    std::fprintf(stderr, "plain connect failed: %d\n", ws.WSAGetLastError());
    return 0;
  }
  std::vector<char> buffer(buffer_size);
  uint64_t lines = 0;
  bytes = 0;
  for (;;) {
    // The stream has no length of its own here: recv gives 0 once the peer closes and a negative
    // value on error, and either ends the count.
    const int n = ws.recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
    if (n <= 0) break;
    bytes += static_cast<uint64_t>(n);
    const char* p = buffer.data();
    const char* end = p + n;
    // Resumes just behind each LF. For the 8 bytes "ab\r\ncd\r\n" it stops at offsets 3 and 7,
    // then searches 0 bytes, gets null and leaves. A line split over two blocks still counts once,
    // since only its LF matters.
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
  }
  ws.closesocket(s);
  return lines;
}

// Collects what the client's events deliver; ThroughComponent reads the totals while it pumps
// messages and uses closed and lines together to decide when to stop.
class Counter : public TObject {
 public:
  void ReadLine(TObject*, SOCKET, const std::string& line) {
    ++lines;
    bytes += line.size();
    // Lines are expected to be 80 bytes long as handed over. A different length is tallied but
    // still counted in lines, so it leads to a warning and not to a rejected round.
    if (line.size() != 80) ++bad;
  }
  void Status(TObject*, SOCKET, TIpStatusType event, const TIpConnRec&, const TIpSockStatRec&) {
    if (event == TIpStatusType::stDisconnect) closed = true;
  }
  void Error(TObject*, SOCKET, int, const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  uint64_t lines = 0, bytes = 0, bad = 0;
  bool closed = false;
};

// A negative value keeps the client's own setting; 0 and above are passed on.
int32_t g_receive_buffer = -1;

uint64_t ThroughComponent(uint16_t port, uint64_t expected, uint64_t& bytes) {
  TIpClient client(nullptr);
  if (g_receive_buffer >= 0) client.SockInits()->ReceiveBufferSize = g_receive_buffer;
  Counter counter;
  client.OnReadLine = TIpReadLineEvent(&counter, &Counter::ReadLine);
  client.OnStatus = TIpStatusEvent(&counter, &Counter::Status);
  client.OnError = TIpErrorEvent(&counter, &Counter::Error);
  client.Connect("127.0.0.1:" + std::to_string(port));
  // Needs both the disconnect and the full line count, in whichever order they come. The timed
  // span thus includes the close, as it does in PlainLoop.
  while (!(counter.closed && counter.lines >= expected)) {
    if (!Application->HandleMessage()) break;
  }
  if (counter.bad) std::fprintf(stderr, "%llu lines of the wrong length\n", static_cast<unsigned long long>(counter.bad));
  // Sums the lengths of the strings handed over, whereas PlainLoop counts every byte received,
  // line ends included.
  bytes = counter.bytes;
  return counter.lines;
}

// MB means 10^6 bytes: 1,000,000 lines with 82,000,000 bytes in 0.5 s print as 2000000 lines/s and
// 164.0 MB/s.
void Report(const char* name, uint64_t lines, uint64_t bytes, double seconds) {
  std::printf("%-26s %9llu lines %8.3f s %12.0f lines/s %8.1f MB/s\n", name, static_cast<unsigned long long>(lines),
              seconds, static_cast<double>(lines) / seconds, static_cast<double>(bytes) / seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: lines_bench PORT LINES ROUNDS [RECEIVE_BUFFER_SIZE]\n");
    return 2;
  }
  const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
  const uint64_t expected = std::strtoull(argv[2], nullptr, 10);
  const int rounds = std::atoi(argv[3]);
  if (argc > 4) g_receive_buffer = std::atoi(argv[4]);
  const size_t start_peak = PeakWorkingSet();
  // Zero means that no complete round has been timed yet.
  double plain_best = 0, component_best = 0;
  for (int round = 0; round < rounds; ++round) {
    uint64_t bytes = 0;
    double t0 = Seconds();
    // Uses the line assembler's block size, so both paths read in equal portions.
    uint64_t lines = PlainLoop(port, TIpLineAssembler::kBufferSize, bytes);
    double s = Seconds() - t0;
    Report(("plain recv loop (" + std::to_string(TIpLineAssembler::kBufferSize / 1024) + " KiB)").c_str(), lines,
           bytes, s);
    // Only a round with exactly the expected lines may set the best time; otherwise a failed
    // connect, with 0 lines in almost no time, would win.
    if (lines == expected && (plain_best == 0 || s < plain_best)) plain_best = s;

    // Taken after the plain loop, so that its memory is not charged to the client.
    const size_t before = PeakWorkingSet();
    t0 = Seconds();
    lines = ThroughComponent(port, expected, bytes);
    s = Seconds() - t0;
    Report("client to OnReadLine", lines, bytes, s);
    if (lines == expected && (component_best == 0 || s < component_best)) component_best = s;
    std::printf("%-26s %9.1f MB peak working set (%+.1f MB in this round)\n", "", PeakWorkingSet() / 1e6,
                (static_cast<double>(PeakWorkingSet()) - static_cast<double>(before)) / 1e6);
  }
  // Throughput is the inverse of time, hence plain over client: 0.4 s against 0.5 s gives 80%.
  std::printf("best: plain %.3f s, client %.3f s: the client reaches %.0f%% of the plain loop's throughput\n",
              plain_best, component_best, component_best > 0 ? 100.0 * plain_best / component_best : 0.0);
  std::printf("peak working set %.1f MB at start, %.1f MB at the end\n", start_peak / 1e6, PeakWorkingSet() / 1e6);
  // Succeeds only if each path had at least one complete round.
  return plain_best > 0 && component_best > 0 ? 0 : 1;
}
