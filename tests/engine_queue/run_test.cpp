/*
 * Runs the real TRun over the engine's global lists, with a recording main window and fake
 * sessions, and checks what was dialled, started, logged, counted and left queued. The fixture
 * creates the globals, registers factories for the fake sessions and builds the run on the fake
 * host; a typical test then sets up a box, queues its tasks, calls RunToDoList and reads the
 * host's calls, the session record and the log file. Sessions and stops are driven by timers, so
 * they need timers to fire while RunToDoList waits. Tests share the globals and files in the
 * program directory, hence the cleaning around each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/program_dir.h"
#include "engine/run.h"
#include "engine/run_state.h"
#include "engine/task_list.h"
#include "engine/tasks.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "framework/timer.h"
#include "tests/engine_support/scratch.h"

namespace {

// The main window as the run sees it: every call is recorded.
class FakeHost : public TRunHost {
 public:
  void SaveCurrentConfig() override { calls.push_back("save"); }
  void SetStatusText(const std::string& text) override { status.push_back(text); }
  void EnableButtons(bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
  void RefreshStatusView() override { calls.push_back("refresh"); }
  bool BatchMode() const override { return batch; }
  void CloseMainWindow() override { calls.push_back("close"); }
  std::string DialEntry() const override { return dial_entry; }
  std::string HangupEntry() const override { return hangup_entry; }
  void SetRunStartTime(TDateTime time) override { start = time; }
  TDateTime RunStartTime() const override { return start; }
  void SetTotalBytes(int64_t bytes) override { total = bytes; }
  int64_t TotalBytes() const override { return total; }
  bool AskYesNo(const std::string& question) override {
    calls.push_back("ask " + question);
    return answer;
  }
  std::vector<std::string> ActiveConnections() override { return connections; }
  void SetDialEntryName(const std::string& entry) override { calls.push_back("entry " + entry); }
  // The session count goes into the text, so a test that expects "dial (sessions 0)" also proves
  // that TaskList was empty at that moment. Hangup does the same.
  int32_t Dial() override {
    calls.push_back("dial (sessions " + IntToStr(TaskList->Count()) + ")");
    return dial_result;
  }
  void Hangup() override { calls.push_back("hangup (sessions " + IntToStr(TaskList->Count()) + ")"); }
  std::string DialErrorString(int32_t code) override { return "RAS error " + IntToStr(code); }
  void SetTimeServer(const std::string& server) override { calls.push_back("time server " + server); }
  // Counted apart from calls, so the exact call lists in the tests do not depend on the number of
  // time requests.
  void RequestTime() override { ++time_requests; }
  bool TimeClientConnected() override { return false; }
  void SetTimeClientIdleTimeout(uint32_t) override {}

  bool batch = false, answer = true;
  std::string dial_entry, hangup_entry;
  std::vector<std::string> connections;
  // Zero makes the dial succeed; a test sets another value to reach the failure path and its
  // DialErrorString text.
  int32_t dial_result = 0;
  TDateTime start = 0;
  int64_t total = 0;
  int time_requests = 0;
  std::vector<std::string> calls, status;
};

// A session that finishes after a number of timer ticks, counting the sessions that run
// beside it; it can also throw from Start.
struct SessionRecord {
  int most_at_once = 0;
  // Raised in Start and lowered in the destructor, so a session that has finished still counts
  // until it is freed.
  int running = 0;
  std::vector<std::string> started;  // "kind command #thread"
  int freed = 0;
};

// Start arms a 1 ms timer and Tick counts down: with ticks 3 the first two ticks only lower the
// counter to 2 and 1, and the third finishes the session. The record is held by reference and
// written even in the destructor, so it must outlive every session.
class FakeSession : public TXPCustomClient {
 public:
  FakeSession(const char* kind, SessionRecord& record, int ticks, int64_t bytes, bool throw_on_start)
      : kind_(kind), record_(record), ticks_(ticks), bytes_(bytes), throw_on_start_(throw_on_start) {}
  ~FakeSession() override {
    ++record_.freed;
    // A session freed without ever being started was not added to running and must not be taken
    // off.
    if (counted_) --record_.running;
  }
  const char* KindName() const override { return kind_; }
  void Start(int32_t thread_no) override {
    TXPCustomClient::Start(thread_no);
    record_.started.push_back(std::string(kind_) + " " + Command + " #" + IntToStr(thread_no));
    // Set before the possible throw below, so that the destructor also takes a session whose Start
    // failed off the running count.
    counted_ = true;
    record_.most_at_once = std::max(record_.most_at_once, ++record_.running);
    if (kind_ == std::string("NNTP")) ++Config().RunningNntpSessions;
    // Thrown before the timer exists: such a session never ticks and never sets ssFinished, so the
    // run itself has to end and free it.
    if (throw_on_start_) throw Exception("kaputt");
    Log("Start " + IntToStr(thread_no), true);
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetInterval(1);
    // The callback holds a bare this; the session owns the timer, so the two go together.
    timer_->SetOnTimer(TNotifyEvent::FromCallable([this](TObject*) { Tick(); }));
  }

 private:
  void Tick() {
    if (--ticks_ > 0 || State == ssFinished) return;
    timer_->SetEnabled(false);
    // The bytes are in place before State becomes ssFinished at the end, so whoever sees the
    // finished state can add them up. A session stopped before its last tick never gets here.
    ConnectionBytes = bytes_;
    if (kind_ == std::string("NNTP")) --Config().RunningNntpSessions;
    Log("Fertig", true);
    State = ssFinished;
  }

  const char* kind_;
  SessionRecord& record_;
  int ticks_;
  int64_t bytes_;
  bool throw_on_start_;
  bool counted_ = false;
  std::unique_ptr<TTimer> timer_;
};

// The members at the end are the knobs of a test: ticks, session_bytes and throw_on_start are read
// each time a session is created, so a test may change them after SetUp and even between two runs.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxQueueTest");
    // With no time server the host records "time server " with nothing after the blank, which is
    // the text the call lists expect.
    GlobalSettings->TimeServer.clear();
    GlobalSettings->Version = "1.2.3.4";
    SendOnly = false;
    ResetDupeSettings();
    EngineStartup();
    for (TTaskKind kind : {tkPOP3, tkSMTP, tkNNTP}) {
      // Captures this rather than copies of the settings, so each new session gets the values
      // valid when it is made.
      TaskList->SetFactory(kind, [this, kind](const TTask&) {
        const char* name = kind == tkPOP3 ? "POP3" : kind == tkSMTP ? "SMTP" : "NNTP";
        return std::make_unique<FakeSession>(name, record, ticks, session_bytes, throw_on_start);
      });
    }
    TaskList->OnStatus = TSessionStatusEvent::FromCallable(
        [this](TObject*, int thread, const std::string& text, bool log) {
          // Only texts flagged for the log reach the file that LogLines reads.
          if (log) WriteEventLog(text);
          (void)thread;
        });
    run = std::make_unique<TRun>(host);
    // A log or duplicate database left by an earlier, broken-off test would otherwise show up in
    // this one's results.
    DeleteFile(LogName());
    RemoveDupes();
  }
  static void RemoveDupes() {
    for (const char* name : {"dupes.crc", "dupes.md5", "dupes.mid"}) DeleteFile(ProgramDir() + name);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the run goes before the engine's globals, and the
    // settings go last.
    run.reset();
    EngineShutdown();
    FreeAndNil(GlobalSettings);
    DeleteFile(LogName());
    RemoveDupes();
  }
  static std::string LogName() { return ProgramDir() + "zizozodu.log"; }
  // The texts of the run's log, without date and time.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    if (!FileExists(LogName())) return lines;
    TStringList list;
    list.LoadFromFile(LogName());
    // Cuts off the 20 characters of date and time. A line shorter than that makes substr throw
    // std::out_of_range, so the test fails rather than reading on.
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i].substr(20));
    return lines;
  }
  bool Logged(const std::string& text) {
    auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  // The returned reference stays good after the move, because only the unique_ptr changes hands
  // and the object stays where it is. Every box gets the same file name, box.cfg, and the tests
  // put its group list beside it as box.rc.
  TParloxConfig& Box(int32_t* index) {
    auto config = std::make_unique<TParloxConfig>();
    config->FileName = dir / "box.cfg";
    TParloxConfig& ref = *config;
    *index = ConfigList->Append(std::move(config));
    return ref;
  }
  // Offers all five kinds; the settings of the box decide which of them come to anything. A kind
  // that is not wanted uses up no thread number: with DialOnStart the POP3 session is #2, without
  // it #1.
  void QueueBox(int32_t index) {
    for (TTaskKind kind : {tkDial, tkPOP3, tkSMTP, tkNNTP, tkHangup}) ToDoList->AddTask(kind, index);
  }
  // A run whose safe stop is chosen after `ms` milliseconds.
  void RunWithSafeStopAfter(unsigned ms) {
    // The timer and its callback refer to locals of this function, which works because RunToDoList
    // returns only when the run is over.
    TTimer stopper(nullptr);
    stopper.SetInterval(ms);
    stopper.SetOnTimer(TNotifyEvent::FromCallable([&](TObject*) {
      stopper.SetEnabled(false);
      run->SafeStop();
    }));
    run->RunToDoList();
  }

  TScratch dir;
  FakeHost host;
  SessionRecord record;
  int ticks = 3;
  int64_t session_bytes = 100;  // what each session's connection carries
  bool throw_on_start = false;
  std::unique_ptr<TRun> run;
};

TEST_F(Run, AnEmptyQueueEndsAfterOnePass) {
  host.batch = true;
  run->RunToDoList();
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Parlox V1.2.3.4 gestartet");
  EXPECT_EQ(lines[1], "Nutze CRC Dupedatenbank");
  // Copy counts from 1, and 19 characters end just before the last digit of the seconds, so any
  // run shorter than ten seconds passes.
  EXPECT_EQ(Copy(lines[2], 1, 19), "Onlinezeit: 00:00:0");  // a duration, never "12:00:01 AM"
  EXPECT_NE(lines[2].find(", 0 Mails und 0 News bearbeitet"), std::string::npos) << lines[2];
  EXPECT_EQ(host.status.back(), "Die ToDo-Liste ist abgearbeitet");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"time server ", "disable", "refresh", "enable", "close"}));
  // The event log and the duplicate checker exist only for the length of a run; both pointers must
  // be null again afterwards.
  EXPECT_EQ(RunEventLog, nullptr);
  EXPECT_EQ(DupeChecker, nullptr);
}

TEST_F(Run, SessionsStartAfterTheDialAndTheHangupWaitsForThem) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.DialOnStart = box.HangupOnExit = true;
  box.DialName = "Net";
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  QueueBox(index);
  run->RunToDoList();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"time server ", "disable", "entry Net", "dial (sessions 0)",
                                                  "entry Net", "hangup (sessions 0)", "refresh", "enable"}));
  // Two blanks, because the empty Command stands between the kind and the number. The dial task
  // took #1.
  EXPECT_EQ(record.started, (std::vector<std::string>{"POP3  #2", "SMTP  #3"}));
  EXPECT_EQ(record.freed, 2);
  EXPECT_EQ(host.total, 200);
  EXPECT_EQ(ToDoList->Count(), 0);
  EXPECT_TRUE(Logged("Start 2"));
  EXPECT_TRUE(Logged("Fertig 3") || Logged("Fertig"));
}

// Sessions that carry 3 GiB each (a binary newsgroup): the run's total counts them whole
// in 64 bits and the run goes on to its end.
TEST_F(Run, ATotalPast4GiBIsCountedWhole) {
  // The cast comes before the shift because 3 << 30 is 3221225472, too large for a 32-bit int.
  // Five sessions make 16106127360 bytes.
  session_bytes = int64_t{3} << 30;
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  box.NntpServer = "news";
  QueueBox(index);
  run->RunToDoList();
  // One POP3, one SMTP and three NNTP sessions; there is no box.rc here, so no group slices are
  // added.
  EXPECT_EQ(record.freed, 5);
  EXPECT_EQ(host.total, 5 * session_bytes);
  EXPECT_EQ(ToDoList->Count(), 0);
  const std::vector<std::string> lines = LogLines();
  bool summary = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Exception"), std::string::npos) << line;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    summary = summary || line.rfind("Onlinezeit: ", 0) == 0;
  }
  EXPECT_TRUE(summary);
}

TEST_F(Run, AtMostMaxThreadsSessionsAndNntpMaxThreadsPerBox) {
  GlobalSettings->MaxThreads = 2;
  int32_t first, second;
  TParloxConfig& news = Box(&first);
  news.NntpServer = "news";
  news.NntpMaxThreads = 1;
  WriteBytes(dir / "box.rc", "a 1\r\nb 1\r\nc 1\r\nd 1\r\ne 1\r\n");
  Box(&second).Pop3Server = "pop";
  QueueBox(first);
  QueueBox(second);
  run->RunToDoList();
  // Equal, not just at most: the limit of two must also be reached, which takes the second box,
  // since the first may run only one NNTP session at a time.
  EXPECT_EQ(record.most_at_once, 2);
  ASSERT_EQ(record.started.size(), 9u);
  // The POP3 task of the second box behind the slices runs beside the first box's NNTP session.
  EXPECT_EQ(record.started[1], "POP3  #9");
  EXPECT_EQ(ReadBytes(dir / "box.rc"), "a 1\r\nb 1\r\nc 1\r\nd 1\r\ne 1\r\n");
}

TEST_F(Run, AFailedDialStopsTheRunAndSaysWhy) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.DialOnStart = true;
  box.DialName = "Net";
  box.Pop3Server = "pop";
  QueueBox(index);
  host.dial_result = 678;
  run->RunToDoList();
  EXPECT_TRUE(Logged("Fehler bei Anwahl von Net: RAS error 678"));
  EXPECT_TRUE(record.started.empty());
  EXPECT_EQ(ToDoList->Count(), 1);  // the POP3 task stays queued
  // Set although the dial failed; after a declined question it stays false, as the next test
  // shows.
  EXPECT_TRUE(Dialled);
}

TEST_F(Run, ADeclinedDialStopsTheRunSilently) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.DialOnStart = box.DialAskBefore = box.HangupOnExit = true;
  box.DialName = "Net";
  box.Pop3Server = "pop";
  QueueBox(index);
  host.answer = false;
  run->RunToDoList();
  // \xe4 is the single Latin-1 byte of the umlaut. The escape ends there only because the next
  // letter, h, is no hex digit.
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "ask Verbindung Net w\xe4hlen?"), 1);
  EXPECT_TRUE(record.started.empty());
  EXPECT_FALSE(Dialled);
  // The same three lines as for an empty queue: start, duplicate database and summary, with no
  // error among them.
  EXPECT_EQ(LogLines().size(), 3u);
}

TEST_F(Run, AnActiveConnectionIsUsedWithoutDialling) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.DialOnStart = box.DialUseConnection = true;
  box.DialName = "Net";
  QueueBox(index);
  // Deliberately not the box's own entry "Net": with DialUseConnection any active connection will
  // do.
  host.connections = {"Other"};
  run->RunToDoList();
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "dial (sessions 0)"), 0);
}

TEST_F(Run, CommandLineEntriesAreDialledAndHungUp) {
  host.dial_entry = host.hangup_entry = "Net";
  run->RunToDoList();
  // The command line entry is dialled before the time server is set and the buttons are disabled,
  // unlike a box's dial task, which comes after them.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"entry Net", "dial (sessions 0)", "time server ", "disable",
                                                  "refresh", "entry Net", "hangup (sessions 0)", "enable"}));
  host.calls.clear();
  host.connections = {"Net"};  // already up: not dialled, so not hung up either
  run->RunToDoList();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"entry Net", "time server ", "disable", "refresh", "enable"}));
}

TEST_F(Run, AnExceptionInASessionEndsThatSessionAndTheRunGoesOn) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  QueueBox(index);
  throw_on_start = true;
  run->RunToDoList();
  EXPECT_TRUE(Logged("Exception Thread 1: kaputt"));
  EXPECT_TRUE(Logged("Exception Thread 2: kaputt"));
  // Both sessions are destroyed although neither reached ssFinished.
  EXPECT_EQ(record.freed, 2);
  EXPECT_EQ(TaskList->Count(), 0);
}

TEST_F(Run, SafeStopLeavesTheRestQueuedForTheNextRun) {
  GlobalSettings->MaxThreads = 1;
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  QueueBox(index);
  // Twenty ticks of at least 1 ms each keep the first session busy well past the stop at 5 ms, so
  // the stop finds SMTP still waiting.
  ticks = 20;
  RunWithSafeStopAfter(5);
  EXPECT_EQ(record.started, std::vector<std::string>{"POP3  #1"});
  ASSERT_EQ(ToDoList->Count(), 1);
  // The next run starts with what was left, under its old thread number.
  QueueBox(index);
  ticks = 1;
  run->RunToDoList();
  // SMTP #2 is the task left over; POP3 #3 and SMTP #4 come from the second QueueBox.
  EXPECT_EQ(record.started, (std::vector<std::string>{"POP3  #1", "SMTP  #2", "POP3  #3", "SMTP  #4"}));
}

// The slices a safe stop left queued go with their group list: the next run slices the
// list of the box anew, and no group is fetched twice.
TEST_F(Run, ASafeStopLeavesNoSliceForTheNextRun) {
  GlobalSettings->MaxThreads = 1;
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.NntpServer = "news";
  // Without posting the box has one NNTP task fewer, so GetGroups is #1.
  box.NntpPosting = false;
  WriteBytes(dir / "box.rc", "a 1\r\nb 1\r\nc 1\r\n");
  QueueBox(index);
  ticks = 20;
  RunWithSafeStopAfter(5);
  EXPECT_EQ(record.started, std::vector<std::string>{"NNTP GetGroups #1"});
  ASSERT_EQ(ToDoList->Count(), 1);
  EXPECT_EQ(ToDoList->Items(0).Command, "GetMsgIDs");
  QueueBox(index);
  ticks = 1;
  run->RunToDoList();
  // After the leftover GetMsgIDs #2 the box starts again. Its three groups, indexes 0 to 2, are
  // cut into the slices 0 to 1 and 2 to 2, so each is fetched once.
  EXPECT_EQ(record.started,
            (std::vector<std::string>{"NNTP GetGroups #1", "NNTP GetMsgIDs #2", "NNTP GetGroups #3",
                                      "NNTP GetMsgIDs #4", "NNTP 0 1 #5", "NNTP 2 2 #6"}));
}

TEST_F(Run, HardStopFreesEverySessionAtTopLevel) {
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  QueueBox(index);
  ticks = 1000000;  // never finish by themselves
  // The stop comes once both sessions run (a slow start would otherwise see it first).
  TTimer stopper(nullptr);
  stopper.SetInterval(10);
  stopper.SetOnTimer(TNotifyEvent::FromCallable([&](TObject*) {
    // The timer stays enabled until both sessions run, so the check repeats every 10 ms.
    if (record.running < 2) return;
    stopper.SetEnabled(false);
    run->HardStop();
  }));
  run->RunToDoList();
  EXPECT_EQ(record.started.size(), 2u);
  EXPECT_EQ(record.freed, 2);
  EXPECT_EQ(host.total, 0);  // the bytes of stopped sessions are not counted
}

TEST_F(Run, ASecondStartWhileRunningIsIgnored) {
  int32_t index;
  Box(&index).Pop3Server = "pop";
  QueueBox(index);
  int nested = 0;
  TTimer again(nullptr);
  again.SetInterval(1);
  // Fires from inside the outer RunToDoList, so the inner call meets a run that is still active.
  again.SetOnTimer(TNotifyEvent::FromCallable([&](TObject*) {
    again.SetEnabled(false);
    ++nested;
    run->RunToDoList();
  }));
  run->RunToDoList();
  // Without this the next check would also pass if the timer had never fired.
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "disable"), 1);
  EXPECT_TRUE(run->Active() == false);
}

TEST_F(Run, BatchModeClosesEvenWhenTheGroupListsCannotBeWritten) {
  host.batch = true;
  int32_t index;
  Box(&index).NntpServer = "news";
  WriteBytes(dir / "box.rc", "a 1\r\n");
  QueueBox(index);
  // The group list file is locked while the run ends.
  std::unique_ptr<TFileStream> lock;
  TaskList->SetFactory(tkNNTP, [&](const TTask&) {
    // Opened once, when the first NNTP session is made: a second exclusive open would fail against
    // the first. It is held until RunToDoList has returned, so the write at the end of the run
    // meets the lock.
    if (!lock) lock = std::make_unique<TFileStream>(dir / "box.rc", fmOpenRead | fmShareExclusive);
    return std::make_unique<FakeSession>("NNTP", record, 1, 0, false);
  });
  run->RunToDoList();
  lock.reset();
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Copy(lines.back(), 1, 40), "Fehler beim Speichern der Gruppenlisten:");
  // The summary is written before the group lists are saved, so the failure can cost neither the
  // summary nor the closing of the window.
  EXPECT_EQ(Copy(lines[lines.size() - 2], 1, 12), "Onlinezeit: ");
  EXPECT_EQ(host.calls.back(), "close");
  EXPECT_EQ(host.calls[host.calls.size() - 2], "enable");
}

TEST_F(Run, TheDuplicateDatabaseFollowsDupeType) {
  struct Case {
    const char* type;
    const char* line;
  } cases[] = {{"CRC", "Nutze CRC Dupedatenbank"}, {"MD5", "Nutze MD5 Dupedatenbank"},
               {"MsgID", "Nutze Message-ID Dupedatenbank"}, {"anything", "Nutze Message-ID Dupedatenbank"}};
  for (const Case& c : cases) {
    DupeType = c.type;
    run->RunToDoList();
    EXPECT_EQ(LogLines().at(1), c.line) << c.type;
  }
}

TEST_F(Run, ConfigurationErrorsBeforeTheRunAreLoggedAfterItsFirstLine) {
  run->AddPendingLogLine("Fehler beim Lesen der Konfiguration: kaputt");
  run->RunToDoList();
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  // Without a pending line this place belongs to the duplicate database line.
  EXPECT_EQ(lines[1], "Fehler beim Lesen der Konfiguration: kaputt");
}

TEST_F(Run, TheCurrentBoxIsSavedWhenModifiedAndQueued) {
  WriteBytes(dir / "current.cfg", "### Parlox Configuration File ###\r\npop3server=pop\r\n");
  CurrentConfig->Load(dir / "current.cfg", false);
  CurrentConfig->Modified = true;
  run->RunToDoList();
  // The test queues nothing itself: the run saves the modified box first and then queues it.
  EXPECT_EQ(host.calls.front(), "save");
  EXPECT_EQ(record.started, std::vector<std::string>{"POP3  #1"});
}

TEST_F(Run, EveryPop3OrSmtpDispatchAsksForTheTime) {
  GlobalSettings->TimeServer = "127.0.0.1";
  int32_t index;
  TParloxConfig& box = Box(&index);
  box.Pop3Server = "pop";
  box.SmtpServer = "smtp";
  QueueBox(index);
  run->RunToDoList();
  // One request for each of the two sessions. The fake host only counts them, so no time server is
  // contacted.
  EXPECT_EQ(host.time_requests, 2);
  EXPECT_EQ(host.calls[0], "time server 127.0.0.1");
}

// A box is its ".cfg", its ".bfg" or both: only a name that finds neither is an error.
TEST_F(Run, ABoxNeedsEitherOfItsFilesOnly) {
  WriteBytes(dir / "onlybfg.bfg", "client-mailinserver=pop\r\n");
  WriteBytes(dir / "onlycfg.cfg", "### Parlox Configuration File ###\r\nsmtpserver=smtp\r\n");
  run->AddConfig(dir / "onlybfg");
  run->AddConfig(dir / "onlycfg");
  run->AddConfig(dir / "typo");
  run->RunToDoList();
  // The two files use different key names for their servers, yet both boxes are queued, in the
  // order they were added; the bad name between them and the run stops nothing.
  EXPECT_EQ(record.started, (std::vector<std::string>{"POP3  #1", "SMTP  #2"}));
  std::vector<std::string> errors;
  for (const std::string& line : LogLines()) {
    if (line.rfind("Fehler", 0) == 0) errors.push_back(line);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Fehler beim Lesen der Konfiguration: ", 0), 0u);
  EXPECT_NE(errors[0].find("typo.cfg nicht gefunden"), std::string::npos) << errors[0];
}

}  // namespace
