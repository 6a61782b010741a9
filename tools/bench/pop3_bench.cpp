// POP3 fetch through TIpPop3Client: log on, list, then RETR every message into memory,
// as the POP3 session does (each message decoded, OnMessage); the messages are not kept.
// WINDOW is the number of RETR requests kept under way: 1 is lock-step, more pipelines.
// Prints the count, the bytes, the time from the connect to the last message, and the
// share of it spent waiting for a reply to start.
//   pop3_bench.exe HOST:PORT USER PASSWORD COUNT [WINDOW]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/application.h"
#include "net/pop3_client.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

class Fetcher {
 public:
  Fetcher(TIpPop3Client& client, size_t window) : client_(client), window_(window) {
    client.OnTaskComplete = TIpPop3TaskCompleteEvent(this, &Fetcher::TaskComplete);
    client.OnMessage = TIpPop3MessageEvent(this, &Fetcher::Message);
    client.OnResponse = TIpPop3ResponseEvent(this, &Fetcher::Response);
    client.OnError = TIpErrorEvent(this, &Fetcher::Error);
  }

  int32_t fetched = 0;
  uint64_t bytes = 0;
  bool done = false;
  bool failed = false;
  double waiting = 0;  // from the end of one message (or the first RETR) to the next status line

 private:
  void TaskComplete(TIpCustomPop3Client*, uint8_t task, TStringList*) {
    if (task != ptList) {
      Fail("task ended by an error");
      return;
    }
    count_ = client_.MessageCount();
    idle_since_ = Seconds();
    Request();
  }
  // Keeps WINDOW requests under way.
  void Request() {
    while (requested_ < count_ && client_.OutstandingRequests() < window_) client_.Retrieve(++requested_);
  }
  void Message(TIpCustomPop3Client*, TIpMailMessage* message) {
    bytes += static_cast<uint64_t>(message->GetSize());
    idle_since_ = Seconds();
    if (++fetched >= count_) done = true;
    Request();
  }
  void Response(TIpCustomPop3Client*, TIpPop3States to, const std::string& code, const std::string& text) {
    if (to == psRetr && code == "+OK") waiting += Seconds() - idle_since_;
    if (code != "+OK") Fail("reply to " + std::string(TIpCustomPop3Client::StateName(to)) + ": " + code + " " + text);
  }
  void Error(TObject*, SOCKET, int, const std::string& text) { Fail(text); }
  void Fail(const std::string& why) {
    std::fprintf(stderr, "pop3_bench: %s\n", why.c_str());
    failed = true;
  }

  TIpPop3Client& client_;
  size_t window_;
  int32_t count_ = 0;
  int32_t requested_ = 0;
  double idle_since_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: pop3_bench HOST:PORT USER PASSWORD COUNT [WINDOW]\n");
    return 2;
  }
  const int32_t expected = std::atoi(argv[4]);
  const int window = argc > 5 ? std::atoi(argv[5]) : 1;
  TIpPop3Client client(nullptr);
  client.UserName = argv[2];
  client.Password = argv[3];
  Fetcher fetcher(client, static_cast<size_t>(window < 1 ? 1 : window));
  const double t0 = Seconds();
  client.GetMailboxList(argv[1]);
  while (!fetcher.done && !fetcher.failed) {
    if (!Application->HandleMessage()) break;
  }
  const double seconds = Seconds() - t0;
  client.Quit();
  std::printf("parlox (%s, window %d): %d messages, %llu bytes in %.3f s (%.0f messages/s, %.1f MB/s), "
              "%.3f s of it waiting for replies to start\n",
              window > 1 ? "pipelined" : "lock-step", window, fetcher.fetched,
              static_cast<unsigned long long>(fetcher.bytes), seconds, fetcher.fetched / seconds,
              static_cast<double>(fetcher.bytes) / seconds / 1048576.0, fetcher.waiting);
  if (fetcher.fetched != expected) {
    std::fprintf(stderr, "pop3_bench: %d of %d messages fetched\n", fetcher.fetched, expected);
    return 1;
  }
  return fetcher.failed ? 1 : 0;
}
