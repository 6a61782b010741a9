// What the main window uses of the transfer engine: the current box configuration, the
// run's event log and counters, the queue, the run itself and its running sessions.
// The engine's implementation (engine_link.cpp) is the default; tests install their own
// with SetEngineLink.
#pragma once

#include <cstdint>
#include <string>

class TFormMain;
class TParloxConfig;

// One row of the session list.
struct StatusViewRow {
  std::string ThreadNumber;  // decimal
  std::string Kind;          // "POP3", "SMTP" or "NNTP"
  std::string Bytes;         // decimal, empty until the first progress report
  std::string Status;
  int64_t Transferred = 0;   // every byte of the session's connection so far
};

class TEngineLink {
 public:
  virtual ~TEngineLink() = default;

  // The box that the main window's menus edit (CurrentConfig).
  virtual std::string CurrentFileName() const = 0;
  virtual bool CurrentModified() const = 0;
  virtual void SaveCurrent() = 0;                                   // Save
  virtual void SaveCurrentToFile(const std::string& file_name) = 0;  // SaveToFile
  virtual void ClearCurrent() = 0;                                  // Clear
  virtual void LoadCurrent(const std::string& file_name) = 0;       // Load without the box file
  virtual void ResetDupeSettings() = 0;
  // GlobalSettings.Version.
  virtual void SetVersion(const std::string& version) = 0;
  // The record itself, for the dialogs that edit it (the engine's CurrentConfig unless a
  // test installs its own).
  virtual TParloxConfig& Current();

  // The run's event log: writes only while a run's log exists.
  virtual bool RunLogOpen() const = 0;
  virtual void WriteEventLog(const std::string& text) = 0;

  // Queues a box for the next run (TFormMain.AddConfig).
  virtual void AddConfig(TFormMain& form, const std::string& file_name) = 0;
  virtual void SetSendOnly(bool value) = 0;
  // The run (handler of WM_STARTRUN, and called after MultiStart).
  virtual void RunToDoList(TFormMain& form) = 0;
  // Clears the run's Running flag (safe stop).
  virtual void ClearRunning() = 0;
  virtual int32_t MailCount() const = 0;
  virtual int32_t NewsCount() const = 0;

  // The running sessions, row by row (TaskList).
  virtual int SessionCount() const = 0;
  virtual StatusViewRow SessionRow(int row) const = 0;
  // The row whose thread-number text is the decimal text of `thread`; -1 when none.
  virtual int FindSessionRow(int thread) const = 0;
  virtual void SetSessionStatus(int row, const std::string& text) = 0;
  virtual void SetSessionByteText(int row, const std::string& text) = 0;
  // Bytes transferred by the session of a row.
  virtual int64_t SessionBytes(int row) const = 0;
  // Hard stop: every session is marked to be freed by the run at top level (never
  // from inside a session's own handler).
  virtual void StopAllSessions() = 0;
  // The main window goes away: the engine forgets it.
  virtual void Detach(TFormMain& form) { (void)form; }
};

TEngineLink& EngineLink();
// Installs another implementation (not owned); nullptr restores the engine's.
void SetEngineLink(TEngineLink* link);
