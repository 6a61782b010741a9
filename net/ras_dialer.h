// Dial-up networking through RAS: a dialer component that dials a phonebook entry,
// hangs up, reports progress and watches the connection; and the abstract status display
// it feeds while it dials.
#pragma once

#include <windows.h>
#include <ras.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/form.h"
#include "framework/lists.h"
#include "framework/timer.h"
#include "framework/utility_window.h"
#include "net/ip_base.h"

enum TIpRasDialMode : uint8_t { dmSync = 0, dmAsync = 1 };

enum TIpRasExtendedDialOption : uint8_t {
  edoUsePrefixSuffix,
  edoAllowPausedStates,
  edoIgnoreModemSpeaker,
  edoSetModemSpeaker,
  edoIgnoreSWCompression,
  edoSetSWCompression,
};
// A set of TIpRasExtendedDialOption: bit (1 << option).
using TIpRasExtendedDialOptions = uint8_t;
constexpr TIpRasExtendedDialOptions RasDialOption(TIpRasExtendedDialOption option) {
  return static_cast<TIpRasExtendedDialOptions>(1u << option);
}

using TIpRasErrorEvent = TEvent<TObject*, int32_t>;
using TIpRasStatusEvent = TEvent<TObject*, int32_t>;

class TIpCustomRasDialer;
class TIpRasEntryComboBox;

// A status display a dialer feeds while it dials; the program has no concrete one. A
// concrete display closes its window in its own destructor (CloseStatus cannot be
// called from here any more).
class TIpAbstractRasStatus : public TIpBaseComponent {
 public:
  explicit TIpAbstractRasStatus(TComponent* owner);
  ~TIpAbstractRasStatus() override;

  virtual void BeginStatus(const std::string& entry_name) = 0;
  virtual void UpdateStatus(const std::string& text) = 0;
  virtual void CloseStatus() = 0;

  // Kept for the status window; forms here are drawn in 3D whatever it says.
  bool Ctl3D() const { return ctl3d_; }
  void SetCtl3D(bool value) { ctl3d_ = value; }
  // Where the status window shows, as a form's Position; handed on to the window.
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value);
  TIpCustomRasDialer* RasDialer() const { return ras_dialer_; }
  void SetRasDialer(TIpCustomRasDialer* dialer) { ras_dialer_ = dialer; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  // The window of a concrete display, which creates and owns it; nullptr while there is none.
  TCustomForm* StatusWindow() const { return status_window_; }
  // The window takes the display's Position.
  void SetStatusWindow(TCustomForm* window);

 private:
  bool ctl3d_ = true;
  TCustomForm* status_window_ = nullptr;
  TPosition position_ = TPosition::poScreenCenter;
  TIpCustomRasDialer* ras_dialer_ = nullptr;
};

class TIpCustomRasDialer : public TIpBaseComponent {
 public:
  explicit TIpCustomRasDialer(TComponent* owner);
  ~TIpCustomRasDialer() override;

  // Hangs up, then dials EntryName; returns RasDialA's code (a failure is hung up).
  int32_t Dial();
  // Hangs up what FindConnection finds; fires OnDisconnected (outside destruction).
  void Hangup();
  int32_t ListConnections(TStrings* strings);
  int32_t ListPhonebookEntries(TStrings* strings);
  int32_t CreatePhonebookEntry();
  int32_t EditPhonebookEntry();
  void GetErrorString(int32_t code, std::string& text);
  static void GetStatusText(int32_t state, std::string& text);
  // The RASCONNSTATE of the connection; 0 when RAS gives none.
  int32_t GetConnectState();

  std::string CallBackNumber;
  TIpRasDialMode DialMode = dmAsync;
  TIpRasExtendedDialOptions ExtendedDialOptions = 0;
  std::string Domain;
  const std::string& EntryName() const { return entry_name_; }
  void SetEntryName(const std::string& value);
  bool HangupOnDestroy = true;
  TNotifyEvent OnConnected;
  TIpRasErrorEvent OnDialError;
  TIpRasStatusEvent OnDialStatus;
  TNotifyEvent OnDisconnected;
  std::string Password;
  std::string Phonebook;
  std::string PhoneNumber;
  std::string UserName;
  TIpAbstractRasStatus* StatusDisplay() const { return status_display_; }
  void SetStatusDisplay(TIpAbstractRasStatus* display) { status_display_ = display; }
  TIpRasEntryComboBox* EntryNameCbx() const { return entry_name_cbx_; }
  void SetEntryNameCbx(TIpRasEntryComboBox* combo) { entry_name_cbx_ = combo; }

  // The connection handle RasDialA gave; null when none.
  HRASCONN Connection() const { return connection_; }
  bool DisconnectPollEnabled() const { return disc_timer_->Enabled(); }
  UINT DialEventMessage() const { return dial_event_message_; }
  HWND NotifierWindow() const { return notifier_->Handle(); }

  void Dispatch(TMessage& message) override;

  // The longest a hang-up waits for RAS to release a connection.
  static constexpr DWORD kHangupWaitLimitMs = 3000;
  // Records the enumerations hand to RAS.
  static constexpr DWORD kEnumRecords = 65;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  HRASCONN FindConnection();
  DWORD GetConnectStatus(RASCONNSTATUSA& status);
  int32_t LoadEntryDialParams();
  void BuildDialParams();
  void BuildDialExtensions();
  const char* PhonebookArgument() const;
  void DiscTimerTick(TObject* sender);
  void DoConnected();
  void DoDialStatus(int32_t state);
  void DoDialError(int32_t error);
  void DoDisconnected();

  UINT dial_event_message_ = 0;
  std::unique_ptr<TUtilityWindow> notifier_;
  RASDIALEXTENSIONS dial_extensions_{};
  TTimer* disc_timer_ = nullptr;  // owned as a component
  RASDIALPARAMSA dial_params_{};
  HRASCONN connection_ = nullptr;
  std::string entry_name_;
  TIpAbstractRasStatus* status_display_ = nullptr;
  TIpRasEntryComboBox* entry_name_cbx_ = nullptr;
  bool destroying_ = false;
};

class TIpRasDialer : public TIpCustomRasDialer {
 public:
  explicit TIpRasDialer(TComponent* owner);
};
