#include "engine/run.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "engine/config.h"
#include "engine/dupecheck.h"
#include "engine/global_config.h"
#include "engine/program_dir.h"
#include "engine/run_state.h"
#include "engine/task_list.h"
#include "engine/tasks.h"
#include "framework/application.h"
#include "framework/checked.h"
#include "framework/datetime.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "net/event_log.h"

TRun* CurrentRun = nullptr;

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The part of a date-time difference below one day. A duration, not a time of day:
// 24-hour digits and no AM/PM whatever the locale.
std::string ElapsedText(TDateTime elapsed) {
  double fraction = elapsed - std::floor(elapsed);
  return FormatDateTime("hh:nn:ss", fraction);
}

}  // namespace

TRun::TRun(TRunHost& host) : host_(host) {}

TRun::~TRun() {
  if (CurrentRun == this) CurrentRun = nullptr;
}

template <class F>
bool TRun::Step(const std::string& prefix, F&& step) {
  try {
    step();
    return true;
  } catch (...) {
    WriteEventLog(prefix + CurrentExceptionMessage());
    return false;
  }
}

void TRun::AddPendingLogLine(const std::string& text) { pending_log_.push_back(text); }

void TRun::ReportConfigError(const std::string& text) {
  if (RunEventLog) {
    WriteEventLog(text);
  } else {
    AddPendingLogLine(text);
  }
}

// ---- queuing ---------------------------------------------------------------------------

void TRun::AddConfig(const std::string& file_name) {
  int32_t index = ConfigList->Add(file_name);
  // Either file alone is a box; a name that finds neither is most likely mistyped.
  const std::string& found = ConfigList->Items(index).FileName;
  if (!FileExists(found) && !FileExists(FindBoxFile(file_name, ".bfg"))) {
    ReportConfigError("Fehler beim Lesen der Konfiguration: " + found + " nicht gefunden");
  }
  // Whole or not at all: a dial queued without its hang-up would leave the line open.
  const int32_t queued = ToDoList->Count();
  const std::string dupe_type = DupeType;
  const int32_t dupe_size = DupeSize;
  try {
    for (TTaskKind kind : {tkDial, tkPOP3, tkSMTP, tkNNTP, tkHangup}) ToDoList->AddTask(kind, index);
  } catch (...) {
    ToDoList->KeepFirst(queued);
    DupeType = dupe_type;
    DupeSize = dupe_size;
    throw;
  }
}

// ---- the run ---------------------------------------------------------------------------

void TRun::RunToDoList() {
  // A second start inside the loop's pumping would run over the same globals.
  if (active_) return;
  active_ = true;
  try {
    PrepareRun();
    Loop();
  } catch (...) {
    WriteEventLog("Exception: " + CurrentExceptionMessage());
  }
  FinishRun();
  active_ = false;
  if (host_.BatchMode()) host_.CloseMainWindow();
}

void TRun::PrepareRun() {
  // Steps before the log exists keep their errors for it.
  try {
    if (CurrentConfig->Modified) host_.SaveCurrentConfig();
  } catch (...) {
    AddPendingLogLine("Fehler beim Speichern der Konfiguration: " + CurrentExceptionMessage());
  }
  try {
    if (!CurrentConfig->FileName.empty()) AddConfig(CurrentConfig->FileName);
  } catch (...) {
    AddPendingLogLine("Fehler beim Einreihen der Konfiguration " + CurrentConfig->FileName + ": " +
                      CurrentExceptionMessage());
  }
  OpenRunLog();

  host_.SetRunStartTime(Now());
  host_.SetTotalBytes(0);
  MailCount = 0;
  NewsCount = 0;
  POP3Busy = false;
  SMTPBusy = false;
  Running = true;
  Dialled = false;
  hard_stop_ = false;
  shown_status_.clear();

  const std::string dial_entry = host_.DialEntry();
  if (!dial_entry.empty()) {
    Step("Fehler bei Anwahl von " + dial_entry + ": ", [&] { DialFromCommandLine(dial_entry); });
  }
  Step("TimeClient Error: ", [&] { host_.SetTimeServer(GlobalSettings ? GlobalSettings->TimeServer : ""); });
  time_pending_ = true;
  OpenDupeChecker();
  host_.EnableButtons(false);
}

void TRun::OpenRunLog() {
  const std::string file_name = ProgramDir() + "zizozodu.log";
  if (FileExists(file_name)) DeleteFile(file_name);
  FreeAndNil(RunEventLog);
  RunEventLog = new TIpEventLog(nullptr);
  RunEventLog->SetDateTimeFormat("yyyy.mm.dd hh:nn:ss");
  RunEventLog->SetFileName(file_name);
  RunEventLog->SetKeepOpen(true);  // a line per status of every session
  RunEventLog->SetEnabled(GlobalSettings ? GlobalSettings->EventLog : true);
  WriteEventLog("Parlox V" + (GlobalSettings ? GlobalSettings->Version : std::string()) + " gestartet");
  for (const std::string& line : pending_log_) WriteEventLog(line);
  pending_log_.clear();
}

void TRun::OpenDupeChecker() {
  FreeAndNil(DupeChecker);
  if (DupeType == "MD5") {
    DupeChecker = new TMD5Dupecheck();
    WriteEventLog("Nutze MD5 Dupedatenbank");
  } else if (DupeType == "CRC") {
    DupeChecker = new TCRCDupecheck();
    WriteEventLog("Nutze CRC Dupedatenbank");
  } else {
    DupeChecker = new TMIDDupecheck();
    WriteEventLog("Nutze Message-ID Dupedatenbank");
  }
  DupeChecker->MaxEntries = DupeSize;
  // A database that cannot be read is not written back at the end: its old entries stay
  // on the disk instead of being replaced by this run's alone.
  dupes_loaded_ = Step("Fehler beim Laden der Dupedatenbank: ", [&] { DupeChecker->Load(); });
}

void TRun::Loop() {
  for (;;) {
    bool busy = PumpMessages();
    FreeStoppedSessions();
    try {
      busy = DispatchTasks() || busy;
      ShowRemainingTasks();
    } catch (...) {
      WriteEventLog("ToDoManager Exception: " + CurrentExceptionMessage());
      Running = false;
    }
    try {
      busy = ReapSessions() || busy;
      CheckTimeClient();
    } catch (...) {
      WriteEventLog("TaskManager Exception: " + CurrentExceptionMessage());
      Running = false;
    }
    if (TaskList->Count() == 0 && (ToDoList->Count() == 0 || !Running)) break;
    if (!busy) {
      // Nothing happened in this pass: sleep until a message arrives (socket notices and
      // timers are messages), at most a few tens of milliseconds.
      ::MsgWaitForMultipleObjectsEx(0, nullptr, kIdleWaitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
}

bool TRun::PumpMessages() {
  MSG msg;
  bool pending = ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0;
  if (pending && Application) Application->ProcessMessages();
  return pending;
}

void TRun::FreeStoppedSessions() {
  if (!hard_stop_) return;
  hard_stop_ = false;
  while (TaskList->Count() > 0) FreeSession(TaskList->Remove(0));
}

bool TRun::DispatchTasks() {
  bool dispatched = false;
  const int32_t max_threads = GlobalSettings ? GlobalSettings->ThreadLimit() : 1;
  TTask* task = ToDoList->First();
  while (Running && task && TaskList->Count() < max_threads) {
    switch (task->Kind) {
      case tkDial: {
        if (TaskList->Count() > 0) return dispatched;  // the dial waits for the sessions
        bool go_on = RunDialTask(task->ConfigIndex);
        ToDoList->DeleteCurrent();
        dispatched = true;
        if (!go_on) {
          Running = false;
          return dispatched;
        }
        break;
      }
      case tkHangup:
        if (TaskList->Count() > 0) return dispatched;
        RunHangupTask(task->ConfigIndex);
        ToDoList->DeleteCurrent();
        dispatched = true;
        break;
      case tkPOP3:
      case tkSMTP: {
        if (time_pending_ && GlobalSettings && !GlobalSettings->TimeServer.empty()) host_.RequestTime();
        TaskList->StartTask(*task);
        ToDoList->DeleteCurrent();
        dispatched = true;
        break;
      }
      case tkNNTP: {
        TParloxConfig& config = ConfigList->Items(task->ConfigIndex);
        if (config.RunningNntpSessions < config.NntpThreadLimit()) {
          TaskList->StartTask(*task);
          ToDoList->DeleteCurrent();
          dispatched = true;
        }
        break;
      }
      default:
        break;
    }
    task = ToDoList->Next();
  }
  return dispatched;
}

void TRun::ShowRemainingTasks() {
  std::string text = "Es sind noch " + IntToStr(int64_t{TaskList->Count()} + ToDoList->Count()) +
                     " Tasks in der ToDo-Liste...";
  // Setting the same text again each pass would only repaint the status bar.
  if (text == shown_status_) return;
  shown_status_ = text;
  host_.SetStatusText(text);
}

bool TRun::ReapSessions() {
  bool reaped = false;
  for (int32_t row = 0; row < TaskList->Count(); ++row) {
    TXPCustomClient& session = TaskList->Items(row);
    if (session.State == ssRestart) {
      session.StartGuarded(session.ThreadNo);
      reaped = true;
    } else if (session.State == ssFinished) {
      session.CountConnectionBytes();
      const int64_t bytes = session.ConnectionBytes;
      const std::string kind = session.KindName();
      // The row goes first: whatever fails afterwards, the session is never looked at again.
      FreeSession(TaskList->Remove(row));
      if (kind == "POP3") POP3Busy = false;
      if (kind == "SMTP") SMTPBusy = false;
      reaped = true;
      host_.SetTotalBytes(checked::Add(host_.TotalBytes(), bytes));
      ShowRemainingTasks();
    }
  }
  return reaped;
}

void TRun::CheckTimeClient() {
  if (time_pending_ && host_.TimeClientConnected()) {
    time_pending_ = false;
    host_.SetTimeClientIdleTimeout(10000);
  }
}

void TRun::FinishRun() {
  Step("Exception: ", [&] {
    host_.RefreshStatusView();
    host_.SetStatusText("Die ToDo-Liste ist abgearbeitet");
  });
  const std::string hangup_entry = host_.HangupEntry();
  if (!hangup_entry.empty() && Dialled) {
    Step("Fehler beim Auflegen von " + hangup_entry + ": ", [&] { HangupFromCommandLine(hangup_entry); });
  }
  Step("Exception: ", [&] { WriteSummary(); });
  // The group lists and the duplicate database are written while the log is open, so
  // that their errors are logged.
  Step("Fehler beim Speichern der Gruppenlisten: ", [&] { NNTPTasks->SaveAndClear(); });
  // Slices a stopped run left queued belong to the lists just let go: run beside the
  // slices of the box queued again, they would fetch their groups a second time.
  ToDoList->DropGroupListSlices();
  if (DupeChecker) {
    if (dupes_loaded_) Step("Fehler beim Speichern der Dupedatenbank: ", [&] { DupeChecker->Save(); });
    FreeAndNil(DupeChecker);
  }
  FreeAndNil(RunEventLog);
  Step("Exception: ", [&] { host_.EnableButtons(true); });
}

void TRun::WriteSummary() {
  WriteEventLog(Format("Onlinezeit: %s, %d Mails und %d News bearbeitet",
                       ElapsedText(Now() - host_.RunStartTime()).c_str(), MailCount, NewsCount));
}

// ---- stops -----------------------------------------------------------------------------

void TRun::SafeStop() { Running = false; }

void TRun::HardStop() {
  Running = false;
  hard_stop_ = true;
}

// ---- dial-up -------------------------------------------------------------------------

bool TRun::RunDialTask(int32_t config_index) {
  TParloxConfig& config = ConfigList->Items(config_index);
  if (!config.DialOnStart || config.DialName.empty()) return true;
  host_.SetDialEntryName(config.DialName);
  const std::vector<std::string> active = host_.ActiveConnections();
  if (config.DialUseConnection && !active.empty()) return true;
  if (!Contains(active, config.DialName) && config.DialAskBefore) {
    if (!host_.AskYesNo("Verbindung " + config.DialName + " w\xe4hlen?")) return false;
  }
  // Dialling, successful or not, means the run hangs up at its end.
  Dialled = true;
  const int32_t result = host_.Dial();
  if (result != 0) {
    WriteEventLog("Fehler bei Anwahl von " + config.DialName + ": " + host_.DialErrorString(result));
    return false;
  }
  return true;
}

void TRun::RunHangupTask(int32_t config_index) {
  TParloxConfig& config = ConfigList->Items(config_index);
  if (!Dialled || !config.HangupOnExit || config.DialName.empty()) return;
  host_.SetDialEntryName(config.DialName);
  if (config.HangupAskBefore && !host_.AskYesNo("Verbindung " + config.DialName + " auflegen?")) return;
  host_.Hangup();
}

void TRun::DialFromCommandLine(const std::string& entry) {
  const std::vector<std::string> active = host_.ActiveConnections();
  host_.SetDialEntryName(entry);
  if (Contains(active, entry)) return;
  Dialled = true;
  host_.Dial();
}

void TRun::HangupFromCommandLine(const std::string& entry) {
  host_.SetDialEntryName(entry);
  host_.Hangup();
}
