// NNTP fetch through TIpNntpClient over one connection: log on, select the group, then
// ARTICLE by number for every article, as the NNTP session does (each article decoded,
// OnArticle); the articles are not kept. WINDOW is the number of ARTICLE requests kept
// under way: 1 is lock-step, more pipelines. Prints the count, the bytes and the time
// from the connect to the last article. COUNT, when given, stops after that many articles
// (lock-step runs are slow: about 23 articles/s against INN).
//   nntp_bench.exe HOST:PORT USER PASSWORD GROUP [WINDOW [COUNT]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/application.h"
#include "net/nntp_client.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

class Fetcher {
 public:
  Fetcher(TIpNntpClient& client, size_t window, int32_t limit) : client_(client), window_(window), limit_(limit) {
    client.OnTaskComplete = TIpNntpTaskCompleteEvent(this, &Fetcher::TaskComplete);
    client.OnArticle = TIpNntpArticleEvent(this, &Fetcher::Article);
    client.OnMultiLineResponse = TIpNntpMultiLineResponseEvent(this, &Fetcher::Refused);
    client.OnResponse = TIpNntpResponseEvent(this, &Fetcher::Response);
    client.OnError = TIpErrorEvent(this, &Fetcher::Error);
  }

  int32_t fetched = 0;
  int32_t refused = 0;
  uint64_t bytes = 0;
  bool done = false;
  bool failed = false;

 private:
  void TaskComplete(TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) {
    if (task != ntSelectGroup || started_) return;
    started_ = true;
    next_ = client_.FirstArticle();
    last_ = client_.LastArticle();
    if (limit_ > 0 && last_ - next_ + 1 > limit_) last_ = next_ + limit_ - 1;
    Request();
  }
  // Keeps WINDOW requests under way.
  void Request() {
    while (next_ <= last_ && client_.OutstandingRequests() < window_) client_.GetArticleByNumber(next_++);
    if (next_ > last_ && client_.OutstandingRequests() == 0) done = true;
  }
  void Article(TIpCustomNntpClient*, TIpNewsArticle* article) {
    bytes += static_cast<uint64_t>(article->GetSize());
    ++fetched;
    Request();
  }
  void Refused(TIpCustomNntpClient*, TIpNntpStates to, TStringList*) {
    if (to != nsArticle) return;
    ++refused;
    Request();
  }
  void Response(TIpCustomNntpClient*, TIpNntpStates to, int code, const std::string& text) {
    if (code >= 400) Fail("reply to " + std::string(TIpCustomNntpClient::StateName(to)) + ": " + text);
  }
  void Error(TObject*, SOCKET, int, const std::string& text) { Fail(text); }
  void Fail(const std::string& why) {
    std::fprintf(stderr, "nntp_bench: %s\n", why.c_str());
    failed = true;
  }

  TIpNntpClient& client_;
  size_t window_;
  int32_t limit_;
  bool started_ = false;
  int32_t next_ = 0;
  int32_t last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: nntp_bench HOST:PORT USER PASSWORD GROUP [WINDOW [COUNT]]\n");
    return 2;
  }
  const int window = argc > 5 ? std::atoi(argv[5]) : 1;
  const int32_t limit = argc > 6 ? std::atoi(argv[6]) : 0;
  TIpNntpClient client(nullptr);
  client.UserID = argv[2];
  client.Password = argv[3];
  Fetcher fetcher(client, static_cast<size_t>(window < 1 ? 1 : window), limit);
  const double t0 = Seconds();
  client.ConnectAndSelectGroup(argv[1], argv[4]);
  while (!fetcher.done && !fetcher.failed) {
    if (!Application->HandleMessage()) break;
  }
  const double seconds = Seconds() - t0;
  client.Quit();
  std::printf("parlox (%s, window %d): %d articles (%d refused), %llu bytes in %.3f s (%.0f articles/s, %.1f MB/s)\n",
              window > 1 ? "pipelined" : "lock-step", window, fetcher.fetched, fetcher.refused,
              static_cast<unsigned long long>(fetcher.bytes), seconds, fetcher.fetched / seconds,
              static_cast<double>(fetcher.bytes) / seconds / 1048576.0);
  return fetcher.failed || fetcher.fetched == 0 ? 1 : 0;
}
