// The run: one online session of the program. It queues the current box, opens the run's
// event log "zizozodu.log", picks the duplicate database, then loops on the GUI thread -
// pumping the window messages, handing queued tasks to new sessions and freeing the
// sessions that report themselves finished - until nothing is queued or running. It then
// logs a summary, writes back the group lists and the duplicate database, and in batch
// mode closes the program.
//
// The run never leaves a batch run hanging: every step before and after the loop is
// guarded and its failure logged, the closing steps always run, and the program always
// closes at the end of a batch run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/datetime.h"

// What the run needs of the main window.
class TRunHost {
 public:
  virtual ~TRunHost() = default;

  // The main window's save command for a modified current box (save-as without a name).
  virtual void SaveCurrentConfig() = 0;
  // Panel 0 of the status bar.
  virtual void SetStatusText(const std::string& text) = 0;
  // Start, MultiStart and Exit get the value, the safe-stop item the opposite.
  virtual void EnableButtons(bool enabled) = 0;
  // Rebuilds the session list and the totals at once (not throttled).
  virtual void RefreshStatusView() = 0;
  // The program was started with arguments: it closes at the end of the run.
  virtual bool BatchMode() const = 0;
  virtual void CloseMainWindow() = 0;
  // The dial-up entries named on the command line.
  virtual std::string DialEntry() const = 0;
  virtual std::string HangupEntry() const = 0;
  // The main window's fields of the run.
  virtual void SetRunStartTime(TDateTime time) = 0;
  virtual TDateTime RunStartTime() const = 0;
  // The bytes of the sessions finished in this run.
  virtual void SetTotalBytes(int64_t bytes) = 0;
  virtual int64_t TotalBytes() const = 0;
  // A confirmation box; true for Yes.
  virtual bool AskYesNo(const std::string& question) = 0;

  // The dial-up dialer.
  virtual std::vector<std::string> ActiveConnections() = 0;
  virtual void SetDialEntryName(const std::string& entry) = 0;
  virtual int32_t Dial() = 0;
  virtual void Hangup() = 0;
  virtual std::string DialErrorString(int32_t code) = 0;

  // The time client.
  virtual void SetTimeServer(const std::string& server) = 0;
  virtual void RequestTime() = 0;
  virtual bool TimeClientConnected() = 0;
  virtual void SetTimeClientIdleTimeout(uint32_t ms) = 0;
};

class TRun {
 public:
  explicit TRun(TRunHost& host);
  ~TRun();

  // One run (the handler of WM_STARTRUN, and MultiStart's direct call). A call while a
  // run is active is ignored.
  void RunToDoList();
  bool Active() const { return active_; }

  // Queues a box: its configuration, then its dial, POP3, SMTP, NNTP and hang-up tasks.
  // When one of them cannot be queued (a group list that cannot be read), none of the
  // box's tasks stays queued and the error is raised.
  void AddConfig(const std::string& file_name);

  bool RunDialTask(int32_t config_index);
  void RunHangupTask(int32_t config_index);
  void DialFromCommandLine(const std::string& entry);
  void HangupFromCommandLine(const std::string& entry);

  // Safe stop: no new task is dispatched, the sessions stop after their current item.
  void SafeStop();
  // Hard stop: every session is freed at the top of the loop's next pass (never from
  // inside a session's own handler); their bytes are not counted.
  void HardStop();

  // A text for the run's log from before the log exists (configuration errors while
  // the command line is parsed): written right after the run's first line.
  void AddPendingLogLine(const std::string& text);
  // A configuration error for the run's log: written there while the log exists, else
  // kept for it. (The main window sends load errors here in batch mode only; a user at
  // the window sees them in a message box.)
  void ReportConfigError(const std::string& text);

  // The longest the loop waits for a message in a pass that handled nothing.
  static constexpr unsigned kIdleWaitMs = 50;

 private:
  void PrepareRun();
  void OpenRunLog();
  void OpenDupeChecker();
  void Loop();
  void FinishRun();
  // Each returns whether it did anything.
  bool PumpMessages();
  bool DispatchTasks();
  bool ReapSessions();
  void CheckTimeClient();
  void FreeStoppedSessions();
  void ShowRemainingTasks();
  void WriteSummary();
  // Runs a step; an exception is logged with the prefix and does not leave the run.
  template <class F>
  bool Step(const std::string& prefix, F&& step);

  TRunHost& host_;
  bool active_ = false;
  bool time_pending_ = false;
  bool hard_stop_ = false;
  bool dupes_loaded_ = false;
  std::string shown_status_;
  std::vector<std::string> pending_log_;
};

// The run of the main window (set by the main window's engine link).
extern TRun* CurrentRun;
