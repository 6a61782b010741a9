// The main window's link to the engine until the engine's run lands: it keeps the
// current box's file name, queues nothing and runs nothing (a run ends at once). The
// engine replaces it with SetEngineLink.
#include "app/engine_link.h"
#include "app/main_form.h"

namespace {
class TEngineStandIn : public TEngineLink {
 public:
  std::string CurrentFileName() const override { return file_name_; }
  // With nothing ever modified, the main form's handlers for new, load and close skip the save
  // they would otherwise do first.
  bool CurrentModified() const override { return false; }
  void SaveCurrent() override {}
  // Writes no file, but once a name is kept, later saves go to SaveCurrent instead of asking for a
  // file name.
  void SaveCurrentToFile(const std::string& file_name) override { file_name_ = file_name; }
  void ClearCurrent() override { file_name_.clear(); }
  void LoadCurrent(const std::string& file_name) override { file_name_ = file_name; }
  void ResetDupeSettings() override {}
  void SetVersion(const std::string&) override {}
  bool RunLogOpen() const override { return false; }
  void WriteEventLog(const std::string&) override {}
  void AddConfig(TFormMain&, const std::string&) override {}
  void SetSendOnly(bool) override {}
  void RunToDoList(TFormMain& form) override {
    form.EnableButtons(false);
    form.RunStartTime = Now();
    form.TotalBytes = 0;
    StatusThrottleTime = Now() - 1;
    form.UpdateStatusView(false);
    form.SetStatusText("Die ToDo-Liste ist abgearbeitet");
    // Must come before Close: the form's FormCloseQuery refuses to close while the start button is
    // disabled.
    form.EnableButtons(true);
    if (form.BatchMode()) form.Close();
  }
  void ClearRunning() override {}
  int32_t MailCount() const override { return 0; }
  int32_t NewsCount() const override { return 0; }
  int SessionCount() const override { return 0; }
  StatusViewRow SessionRow(int) const override { return {}; }
  // -1 means no such row, in keeping with a SessionCount of 0.
  int FindSessionRow(int) const override { return -1; }
  void SetSessionStatus(int, const std::string&) override {}
  void SetSessionByteText(int, const std::string&) override {}
  int64_t SessionBytes(int) const override { return 0; }
  void StopAllSessions() override {}

 private:
  std::string file_name_;
};

TEngineStandIn g_stand_in;
// Set from the start, so EngineLink() has an object to return before SetEngineLink is called.
TEngineLink* g_link = &g_stand_in;
}  // namespace

TEngineLink& EngineLink() { return *g_link; }
void SetEngineLink(TEngineLink* link) { g_link = link ? link : &g_stand_in; }
