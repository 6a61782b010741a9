/*
 * Builds a box in memory, runs single NNTP sessions for it and records what they say. A test
 * writes its group list with GroupList, passes the index to RunSlice or RunNntp, then compares
 * Lines, the spool and the recorded texts. The texts add up over several runs until the test
 * clears them.
 */
#include "news_session_fixture.h"

#include <algorithm>

#include "engine/global_config.h"
#include "engine/dupecheck.h"
#include "engine/run_state.h"
#include "engine/task_list.h"
#include "engine/tasks.h"
#include "framework/strings.h"

void NewsSessionTest::SetUp() {
  // The settings exist before EngineStartup, and TearDown frees them only after EngineShutdown.
  GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxNewsSessionTest");
  GlobalSettings->TimeServer.clear();
  GlobalSettings->Version = "9.8.7.6";
  SendOnly = false;
  EngineStartup();
  Running = true;
  NewsCount = 0;
  auto config = std::make_unique<TParloxConfig>();
  config->FileName = dir / "box.cfg";
  config->NntpServer = NewsServer();
  config->NntpUser = PeerEnv("PARLOX_NNTP_USER");
  config->NntpPass = PeerEnv("PARLOX_NNTP_PASS");
  config->NntpSpool = spool.Path();
  config->NntpTimeout = 10;
  // The pointer is taken before the move, which leaves config empty; from then on ConfigList owns
  // the box.
  box = config.get();
  box_index = ConfigList->Append(std::move(config));
  // "request.id" is read from the current directory.
  wchar_t buffer[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, buffer);
  old_dir_ = buffer;
  ::SetCurrentDirectoryW(ToWide(dir.Path()).c_str());
}

void NewsSessionTest::TearDown() {
  ::SetCurrentDirectoryW(old_dir_.c_str());
  if (DupeChecker) FreeAndNil(DupeChecker);
  EngineShutdown();
  FreeAndNil(GlobalSettings);
}

int32_t NewsSessionTest::GroupList(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::string file = dir / ("box" + IntToStr(NNTPTasks->Current) + ".rc");
  WriteBytes(file, text);
  NNTPTasks->Load(file);
  // Returns the index just loaded and moves on, so the next list gets its own slot and file:
  // box0.rc, then box1.rc.
  return NNTPTasks->Current++;
}

std::vector<std::string> NewsSessionTest::Lines(int32_t list) const {
  std::vector<std::string> lines;
  // This is the list in memory, which shows how far a session moved each group, not the ".rc"
  // file.
  TStringList& loaded = NNTPTasks->Lists(list);
  for (int i = 0; i < loaded.Count(); ++i) lines.push_back(loaded[i]);
  return lines;
}

bool NewsSessionTest::RunNntp(const std::string& command, int32_t group_list, DWORD timeout_ms) {
  auto session = std::make_unique<TXPNNTPClient>();
  // The callbacks need a pointer that does not own the session; it is valid until FreeSession.
  TXPNNTPClient* s = session.get();
  session->ConfigIndex = box_index;
  session->Command = command;
  session->GroupListIndex = group_list;
  session->OnStatus = TSessionStatusEvent::FromCallable([this, s](TObject*, int, const std::string& text, bool log) {
    said.push_back(text);
    logged.push_back(log);
    if (on_status) on_status(*s, text);
  });
  session->StartGuarded(1);
  const bool finished = PumpUntil(
      [&] {
        // The hook runs before the state is looked at, so it also sees the pass in which the
        // session has finished.
        if (on_pump) on_pump(*s);
        return s->State == ssFinished;
      },
      timeout_ms);
  // The status callback is still set here, so texts reported during the freeing land in said too.
  // A session that ran out of time is freed as well.
  FreeSession(std::move(session));
  sessions_after = box->RunningNntpSessions;
  // The QUIT of the freeing reaches the server.
  PumpUntil([] { return false; }, 100);
  return finished;
}

bool NewsSessionTest::RunSlice(int32_t group_list) {
  // The command names the first and last index of the slice: a list of two groups gives "0 1".
  return RunNntp("0 " + IntToStr(NNTPTasks->Lists(group_list).Count() - 1), group_list);
}

bool NewsSessionTest::Said(const std::string& text) const {
  return std::find(said.begin(), said.end(), text) != said.end();
}

bool NewsSessionTest::SaidStarting(const std::string& prefix) const {
  // rfind from position 0 can match only at the start of the text.
  return std::any_of(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

std::string NewsSessionTest::SaidAll() const {
  std::string all;
  for (const std::string& s : said) all += s + "\n";
  return all;
}
