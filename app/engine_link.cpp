// The main window's link to the transfer engine: the engine's globals and run behind the
// interface the main window codes against, and the main window behind the interface the
// run needs (TRunHost).
#include "app/engine_link.h"

#include <memory>
#include <utility>

#include "app/main_form.h"
#include "app/run_host.h"
#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/run.h"
#include "engine/run_state.h"
#include "engine/task_list.h"
#include "framework/strings.h"

namespace {

class TEngine : public TEngineLink {
 public:
  ~TEngine() override {
    if (previous_handler_) SetConfigErrorHandler(previous_handler_);
  }

  std::string CurrentFileName() const override { return Engine().CurrentConfig->FileName; }
  bool CurrentModified() const override { return Engine().CurrentConfig->Modified; }
  void SaveCurrent() override { Engine().CurrentConfig->Save(); }
  void SaveCurrentToFile(const std::string& file_name) override { Engine().CurrentConfig->SaveToFile(file_name); }
  void ClearCurrent() override { Engine().CurrentConfig->Clear(); }
  void LoadCurrent(const std::string& file_name) override {
    // The user asked for this box at the window: its errors are shown there, also in batch mode.
    TParloxConfig& current = *Engine().CurrentConfig;
    struct Scope {
      bool& flag;
      bool before;
      ~Scope() { flag = before; }
    } scope{user_load_, std::exchange(user_load_, true)};
    current.Load(file_name, false);
  }
  void ResetDupeSettings() override { ::ResetDupeSettings(); }
  void SetVersion(const std::string& version) override { Engine().Settings->Version = version; }
  TParloxConfig& Current() override { return *Engine().CurrentConfig; }

  bool RunLogOpen() const override { return RunEventLog != nullptr; }
  void WriteEventLog(const std::string& text) override { ::WriteEventLog(text); }

  void AddConfig(TFormMain& form, const std::string& file_name) override {
    TRun& run = RunFor(form);
    try {
      run.AddConfig(file_name);
    } catch (const std::exception& e) {
      // An unreadable group list: nothing of the box is queued, the run logs why.
      run.ReportConfigError("Fehler beim Einreihen von " + file_name + ": " + e.what());
    }
  }
  void SetSendOnly(bool value) override { SendOnly = value; }
  void RunToDoList(TFormMain& form) override { RunFor(form).RunToDoList(); }
  void ClearRunning() override {
    if (run_) {
      run_->SafeStop();
    } else {
      Running = false;
    }
  }
  int32_t MailCount() const override { return ::MailCount; }
  int32_t NewsCount() const override { return ::NewsCount; }

  int SessionCount() const override { return TaskList ? TaskList->Count() : 0; }
  StatusViewRow SessionRow(int row) const override {
    const TXPCustomClient& session = TaskList->Items(row);
    return {TaskList->ThreadNumbers(row), session.KindName(), TaskList->ByteTexts(row), TaskList->StatusTexts(row),
            session.ConnectionBytes};
  }
  int FindSessionRow(int thread) const override { return TaskList ? TaskList->FindThread(thread) : -1; }
  void SetSessionStatus(int row, const std::string& text) override { TaskList->SetStatusText(row, text); }
  void SetSessionByteText(int row, const std::string& text) override { TaskList->SetByteText(row, text); }
  int64_t SessionBytes(int row) const override { return TaskList->Items(row).Bytes; }
  void StopAllSessions() override {
    if (run_) run_->HardStop();
  }
  void Detach(TFormMain& form) override {
    if (!host_ || &host_->Form() != &form) return;
    if (CurrentRun == run_.get()) CurrentRun = nullptr;
    run_.reset();
    host_.reset();
  }

 private:
  struct Globals {
    TGlobalConfig* Settings;
    TParloxConfig* CurrentConfig;
  };

  // The engine's globals, started on first use when the program entry has not done so.
  static Globals Engine() {
    if (!GlobalSettings) GlobalSettingsStartup();
    if (!CurrentConfig) EngineStartup();
    return {GlobalSettings, CurrentConfig};
  }

  TRun& RunFor(TFormMain& form) {
    Engine();
    if (!host_ || &host_->Form() != &form) {
      host_ = std::make_unique<TFormRunHost>(form);
      run_ = std::make_unique<TRun>(*host_);
      CurrentRun = run_.get();
      TaskList->OnStatus = MainFrm::SessionStatus;
      TaskList->OnProgress = MainFrm::SessionProgress;
      TaskList->OnMailSaved = MainFrm::MailSaved;
      InstallConfigErrorHandler(form);
    }
    return *run_;
  }

  // Errors of the boxes a batch run queues go to its log (an unattended run must not wait
  // on a box); a box the user loads at the window reports its errors in a message box (the
  // handler that was there before), during a run and in batch mode as well.
  void InstallConfigErrorHandler(const TFormMain& form) {
    TConfigErrorHandler previous = SetConfigErrorHandler(nullptr);
    if (!previous_handler_) previous_handler_ = previous;
    batch_mode_ = form.BatchMode();
    SetConfigErrorHandler([this](const std::string& text) {
      if (run_ && batch_mode_ && !user_load_) {
        run_->ReportConfigError(text);
      } else if (previous_handler_) {
        previous_handler_(text);
      }
    });
  }

  bool batch_mode_ = false;
  bool user_load_ = false;  // inside LoadCurrent
  std::unique_ptr<TFormRunHost> host_;
  std::unique_ptr<TRun> run_;
  TConfigErrorHandler previous_handler_;
};

TEngine* g_engine = nullptr;
TEngineLink* g_link = nullptr;

TEngineLink& DefaultLink() {
  if (!g_engine) g_engine = new TEngine();  // lives to the end of the program
  return *g_engine;
}

}  // namespace

TParloxConfig& TEngineLink::Current() { return DefaultLink().Current(); }

TEngineLink& EngineLink() { return g_link ? *g_link : DefaultLink(); }
void SetEngineLink(TEngineLink* link) { g_link = link; }
