// The main window: menus, session list, received-mail list, status bar and tray icon. It
// opens every dialog of the program and receives the run message WM_STARTRUN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine_link.h"
#include "bars/button_items.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "controls/status_bar.h"
#include "controls/tray_icon.h"
#include "controls/version_info.h"
#include "framework/datetime.h"
#include "framework/dialogs.h"
#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/listview.h"
#include "framework/menus.h"
#include "framework/stdctrls.h"

constexpr UINT WM_STARTRUN = 4597;

class TFormMain : public TForm {
 public:
  explicit TFormMain(TComponent* owner);
  ~TFormMain() override;

  // Components of the form resource.
  TPanel* Panel1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TStVersionInfo* VersionInfo = nullptr;
  TSaveDialog* SaveDialog = nullptr;
  TdxBarManager* dxBarManager = nullptr;
  TImageList* BarImageList = nullptr;
  TStTrayIcon* TrayIcon = nullptr;
  TListBox* LogList = nullptr;
  TPopupMenu* MailPopup = nullptr;
  TListView* StatusView = nullptr;
  TdfsStatusBar* StatusBar = nullptr;
  TPopupMenu* ThreadsPopup = nullptr;
  TdxBarButton* BarButtonStart = nullptr;
  TdxBarButton* BarButtonMultiStart = nullptr;
  TdxBarButton* BarButtonExit = nullptr;
  TdxBarButton* BarButtonOrderNews = nullptr;
  TMenuItem* ButtonEndTasks = nullptr;
  TMenuItem* AlleTaskshartbeenden1 = nullptr;
  TMenuItem* MsgLesen = nullptr;
  TMenuItem* MsgLoeschen = nullptr;

  // Fields of the run.
  std::string DialEntry;
  std::string HangupEntry;
  TDateTime RunStartTime = 0;
  int64_t TotalBytes = 0;  // the bytes of the sessions finished in this run

  // Whether the program was started with arguments (batch mode).
  bool BatchMode() const { return !arguments_.empty(); }
  const std::vector<std::string>& Arguments() const { return arguments_; }

  void EnableButtons(bool enabled);
  void ParseCommandLine();
  void AddConfig(const std::string& file_name);
  void RunToDoList();
  // The run is active (Start disabled).
  bool RunActive() const;

  // Session list and status bar.
  void UpdateStatusView(bool throttled);
  void SetStatusText(const std::string& text);  // panel 0

  // Event handlers (bound by the form resource).
  void FormCreate(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& can_close);
  void ButtonOptionenClick(TObject* sender);
  void dxBarManagerxBarButton1Click(TObject* sender);
  void BarButtonExitClick(TObject* sender);
  void Neu1Click(TObject* sender);
  void Laden1Click(TObject* sender);
  void Editieren1Click(TObject* sender);
  void BarButtonOrderNewsClick(TObject* sender);
  void Speichern1Click(TObject* sender);
  void Speichernunter1Click(TObject* sender);
  void BarButtonStartClick(TObject* sender);
  void BarButtonMultiStartClick(TObject* sender);
  void Telnet1Click(TObject* sender);
  void ber1Click(TObject* sender);
  void ButtonEndTasksClick(TObject* sender);
  void AlleTaskshartbeenden1Click(TObject* sender);
  void LogListDrawItem(TObject* sender, int index, RECT rect, TOwnerDrawState state);
  void LogListDblClick(TObject* sender);
  void MsgLoeschenClick(TObject* sender);
  void MailPopupPopup(TObject* sender);
  void IpTimeClientTime(TObject* sender, TDateTime time_stamp);
  void IpTimeClientError(TObject* sender, uintptr_t socket, int error_code, const std::string& error_text);
  void IpTimeClientErrorReply(TObject* sender, uintptr_t handle, int error_code, const std::string& error_text);
  void ApplicationException(TObject* sender, const Exception& e);

  // Session callbacks (through the global FormMain).
  void SessionStatusText(int thread, const std::string& text, bool log);
  void SessionProgressOf(int thread);
  void MailSavedText(const std::string& text);

  void Dispatch(TMessage& message) override;

  // The program's arguments, read by the program entry before the window is created.
  static std::vector<std::string> ProgramArguments;

 private:
  void BindHandlersAndFields();
  // Widens session columns whose caption the designed width cuts off in the font at
  // hand, taking the room from the last column.
  void FitSessionColumns();
  std::string SelectedMailPath() const;

  // Adds the received mails not yet shown to the received-mail list.
  void ShowPendingMail();

  std::vector<std::string> arguments_;
  std::vector<std::string> pending_mail_;
  int callback_depth_ = 0;
};

extern TFormMain* FormMain;
// The moment of the last rebuild of the session list.
extern TDateTime StatusThrottleTime;

namespace MainFrm {
// "%d Bytes" up to 1024, "%6.2f KB" up to 1048576, "%6.3f MB" above.
std::string FormatByteCount(int64_t bytes);
// Bytes per second since start (at least one second), rounded half to even.
std::string FormatCps(int64_t bytes, TDateTime start, TDateTime now);
std::string FormatCps(int64_t bytes, TDateTime start);
// Session callbacks as plain procedures (wired by the engine to each session).
void SessionStatus(TObject* session, int thread, const std::string& text, bool log);
void SessionProgress(TObject* session, int thread);
void MailSaved(TObject* session, const std::string& text);
// A saved mail's entry as the received-mail list holds it: the subject and the sender
// with their encoded words decoded; an entry short of a separator stays as it is.
std::string ShownMailEntry(std::string_view entry);
void WriteEventLog(const std::string& text);
// The lines logged for a received server time (and the zone suffix of the local line).
std::string RemoteTimeLine(TDateTime utc);
std::string LocalTimeLine(TDateTime local, const std::string& zone_suffix);
}  // namespace MainFrm

// Registers the main window and the application's classes with the form reader.
void RegisterAppClasses();
