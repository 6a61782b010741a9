// NNTP slice benchmark: the news sessions of a run fetching groups into rnews batches,
// in-process (no program start, no windows), so that their own cost can be told apart
// from the program's.
//
//   news_session_bench.exe <server> <user> <password> <spool dir> <at once> <group>...
//
// One slice per group, at most <at once> running at the same time (as the run starts
// them). Prints: articles=<n> seconds=<wall> cpu=<process CPU s> per_s=<articles/s>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/nntp_session.h"
#include "engine/run_state.h"
#include "engine/task_list.h"
#include "engine/tasks.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "tools/bench/lib/bench_clock.h"

namespace {

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: news_session_bench <server> <user> <password> <spool> <at once> <group>...\n");
    return 2;
  }
  GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxNewsBench");
  GlobalSettings->TimeServer.clear();
  EngineStartup();
  Running = true;
  auto config = std::make_unique<TParloxConfig>();
  const std::string spool = IncludeTrailingPathDelimiter(argv[4]);
  config->FileName = spool + "bench.cfg";
  config->NntpServer = argv[1];
  config->NntpUser = argv[2];
  config->NntpPass = argv[3];
  config->NntpSpool = spool;
  config->NntpNewMax = 0;
  const int32_t box = ConfigList->Append(std::move(config));
  const int at_once = StrToInt(argv[5]);
  std::string rc;
  for (int i = 6; i < argc; ++i) rc += std::string(argv[i]) + " 0\r\n";
  {
    TFileStream file(spool + "bench.rc", fmCreate);
    file.WriteString(rc);
  }
  NNTPTasks->Load(spool + "bench.rc");
  const int32_t list = NNTPTasks->Current++;

  std::vector<std::unique_ptr<TXPNNTPClient>> running;
  int next = 0;
  const int groups = argc - 6;
  const double start = Seconds(), cpu_start = CpuSeconds();
  while (next < groups || !running.empty()) {
    while (static_cast<int>(running.size()) < at_once && next < groups) {
      auto session = std::make_unique<TXPNNTPClient>();
      session->ConfigIndex = box;
      session->Command = IntToStr(next) + " " + IntToStr(next);
      session->GroupListIndex = list;
      session->StartGuarded(next + 1);
      running.push_back(std::move(session));
      ++next;
    }
    MSG msg;
    bool any = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      any = true;
    }
    for (size_t i = 0; i < running.size();) {
      if (running[i]->State == ssFinished) {
        running.erase(running.begin() + static_cast<ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (!any) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  const double seconds = Seconds() - start, cpu = CpuSeconds() - cpu_start;
  std::printf("articles=%d seconds=%.2f cpu=%.2f per_s=%.0f\n", NewsCount, seconds, cpu, NewsCount / seconds);
  EngineShutdown();
  return 0;
}
