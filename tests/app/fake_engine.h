// The engine side as the windows see it, with the current box, runs and rows kept by
// the test.
#pragma once

#include <string>
#include <vector>

#include "app/engine_link.h"
#include "app/main_form.h"
#include "engine/config.h"

// Calls are counted or recorded in public members, which a test can also set beforehand; no file
// is written and no session started.
class FakeEngine : public TEngineLink {
 public:
  std::string CurrentFileName() const override { return config.FileName; }
  bool CurrentModified() const override { return config.Modified; }
  // Counts the call and leaves config.Modified alone, so CurrentModified answers as before.
  void SaveCurrent() override { ++saves; }
  void SaveCurrentToFile(const std::string& name) override { config.FileName = name; }
  void ClearCurrent() override {}
  void LoadCurrent(const std::string& name) override { loaded.push_back(name); }
  void ResetDupeSettings() override {}
  void SetVersion(const std::string& v) override { version = v; }
  TParloxConfig& Current() override { return config; }
  bool RunLogOpen() const override { return log_open; }
  void WriteEventLog(const std::string& text) override { log.push_back(text); }
  void AddConfig(TFormMain&, const std::string& name) override { queued.push_back(name); }
  void SetSendOnly(bool value) override { send_only = value; }
  // Disables the form's buttons and returns at once; a test that needs them enabled again must do
  // that itself.
  void RunToDoList(TFormMain& form) override {
    ++runs;
    form.EnableButtons(false);
  }
  void ClearRunning() override { running = false; }
  int32_t MailCount() const override { return 3; }
  int32_t NewsCount() const override { return 0; }
  int SessionCount() const override { return static_cast<int>(rows.size()); }
  // The index is not checked: row must lie in 0 to SessionCount() - 1, so a -1 from FindSessionRow
  // must not be passed on.
  StatusViewRow SessionRow(int row) const override { return rows[static_cast<size_t>(row)]; }
  // Compares as decimal text: thread 7 matches a row whose ThreadNumber is "7", but not "07". The
  // first match wins.
  int FindSessionRow(int thread) const override {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ThreadNumber == std::to_string(thread)) return static_cast<int>(i);
    }
    return -1;
  }
  void SetSessionStatus(int row, const std::string& text) override { rows[static_cast<size_t>(row)].Status = text; }
  void SetSessionByteText(int row, const std::string& text) override { rows[static_cast<size_t>(row)].Bytes = text; }
  int64_t SessionBytes(int) const override { return 2048; }
  void StopAllSessions() override { stopped = true; }

  TParloxConfig config;
  std::string version;
  // running starts out true so that a call of ClearRunning leaves a trace.
  bool log_open = false, send_only = false, running = true, stopped = false;
  int saves = 0, runs = 0;
  std::vector<std::string> log, queued, loaded;
  std::vector<StatusViewRow> rows;
};
