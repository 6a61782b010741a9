/*
 * Dials, watches and hangs up RAS connections, and keeps a dialer linked with a status display and
 * an entry list. Dial fills the RAS records from the public fields and starts the call; in
 * asynchronous mode RAS reports to the notifier window, and Dispatch turns its messages into
 * display updates and events. A timer polls for a dropped line while a call is up. The connection
 * handle is shared state: Dial sets it, Hangup clears it, and without one FindConnection asks RAS.
 * Dial errors, timer and destructor all end a call through Hangup.
 */
#include "net/ras_dialer.h"

#include <raserror.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/application.h"
#include "net/ras_access.h"
#include "net/ras_entry_combo.h"

namespace {

// As RasDial's notifier type this says that the notifier argument is a window handle, not a
// callback.
constexpr DWORD kNotifierIsWindow = 0xFFFFFFFF;
constexpr UINT kDefaultDialEventMessage = 0xCCCD;  // WM_RASDIALEVENT
// Returned without asking RAS when the entry name is empty.
constexpr int32_t kCannotFindPhonebookEntry = 623;

// Copies text into a fixed record field, cut to the field, always NUL-terminated.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  // One place is kept for the NUL: in the 16 characters of szDomain a name of 20 is cut to 15.
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// Reads at most N characters, so a field filled to its end without a NUL is not overrun.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Creates the shared access object on first use. The creation itself is not locked.
TIpRasAccess& Ras() {
  if (!IpRasAccess) IpRasAccess = new TIpRasAccess;
  return *IpRasAccess;
}

}  // namespace

// Status display

TIpAbstractRasStatus::TIpAbstractRasStatus(TComponent* owner) : TIpBaseComponent(owner) {
  // The owner's other components hear of it now that it is one: the insert notice of
  // the base constructor came before this class existed.
  AnnounceToOwner();
}

TIpAbstractRasStatus::~TIpAbstractRasStatus() {
  // A concrete display closes its window in its own destructor; here only the link goes.
  if (ras_dialer_ && ras_dialer_->StatusDisplay() == this) ras_dialer_->SetStatusDisplay(nullptr);
}

void TIpAbstractRasStatus::SetPosition(TPosition value) {
  // An unchanged value returns early; otherwise the position is stored even without a window, and
  // SetStatusWindow applies it to the next one.
  if (value == position_) return;
  position_ = value;
  if (status_window_) status_window_->Position = value;
}

void TIpAbstractRasStatus::SetStatusWindow(TCustomForm* window) {
  status_window_ = window;
  if (status_window_) status_window_->Position = position_;
}

// Links with a dialer only while both sides are free, so an existing pair is left alone when
// further components arrive. On removal just the pointer is dropped.
void TIpAbstractRasStatus::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opInsert) {
    auto* dialer = dynamic_cast<TIpRasDialer*>(component);
    if (dialer && !ras_dialer_ && !dialer->StatusDisplay()) {
      ras_dialer_ = dialer;
      dialer->SetStatusDisplay(this);
    }
  } else if (component && component == ras_dialer_) {
    ras_dialer_ = nullptr;
  }
}

// Dialer

TIpCustomRasDialer::TIpCustomRasDialer(TComponent* owner) : TIpBaseComponent(owner) {
  // At design time no RAS library is loaded.
  if ((ComponentState() & csDesigning) == 0) Ras();
  UINT registered = ::RegisterWindowMessageA("RasDialEvent");
  // Registered messages lie in 0xC000 to 0xFFFF, so the mask loses nothing. Dispatch compares
  // against this same number.
  dial_event_message_ = registered ? (registered & 0xFFFF) : kDefaultDialEventMessage;
  notifier_ = std::make_unique<TUtilityWindow>(this);
  disc_timer_ = new TTimer(this);
  // Stays off until Dial succeeds.
  disc_timer_->SetEnabled(false);
  disc_timer_->SetName("IpRasDiscTimer");
  disc_timer_->SetInterval(1000);
  disc_timer_->SetOnTimer(TNotifyEvent(this, &TIpCustomRasDialer::DiscTimerTick));
}

TIpRasDialer::TIpRasDialer(TComponent* owner) : TIpCustomRasDialer(owner) {
  // The owner's status display and entry list hear of it now that it is one: they link
  // with a TIpRasDialer only.
  AnnounceToOwner();
}

TIpCustomRasDialer::~TIpCustomRasDialer() {
  // The timer goes first, so that no tick can reach a dialer being destroyed. The pointer is
  // cleared because DoDisconnected tests it.
  delete disc_timer_;
  disc_timer_ = nullptr;
  // Tests IpRasAccess itself, since Ras() would create a new access object just to hang up.
  if ((ComponentState() & csDesigning) == 0 && HangupOnDestroy && IpRasAccess && IpRasAccess->IsRasAvailable()) {
    // Makes Hangup skip DoDisconnected, so no OnDisconnected handler runs with a dialer in
    // destruction. Hangup can throw when a RAS function does not resolve, hence the barrier.
    destroying_ = true;
    ExceptionBarrier(this, [this] { Hangup(); });
  }
  if (status_display_ && status_display_->RasDialer() == this) status_display_->SetRasDialer(nullptr);
  if (entry_name_cbx_ && entry_name_cbx_->RasDialer() == this) entry_name_cbx_->SetRasDialer(nullptr);
  notifier_.reset();
}

// Null makes RAS use its default phonebook. Otherwise the pointer belongs to Phonebook and holds
// only until that string changes.
const char* TIpCustomRasDialer::PhonebookArgument() const {
  return Ras().PlatformId() == VER_PLATFORM_WIN32_NT && !Phonebook.empty() ? Phonebook.c_str() : nullptr;
}

int32_t TIpCustomRasDialer::Dial() {
  // Ends a call still held, or one RAS lists for this entry. Hangup also reports the
  // disconnection, so OnDisconnected fires before every dial attempt, even when nothing was
  // connected.
  Hangup();
  // A null notifier makes RasDial synchronous: it returns when the call is up or has failed. With
  // a window, a result of 0 only means that dialing has begun.
  HWND notifier = DialMode == dmAsync ? notifier_->Handle() : nullptr;
  connection_ = nullptr;
  if (status_display_) status_display_->BeginStatus(entry_name_);
  BuildDialParams();
  BuildDialExtensions();
  TIpRasAccess& ras = Ras();
  LPRASDIALEXTENSIONS extensions = ras.PlatformId() == VER_PLATFORM_WIN32_NT ? &dial_extensions_ : nullptr;
  DWORD result = ras.RasDialA()(extensions, PhonebookArgument(), &dial_params_, kNotifierIsWindow, notifier,
                                &connection_);
  // RasDial can hand back a handle even when it fails, and that handle must be hung up or the port
  // may stay in use.
  if (result != 0)
    Hangup();
  else
    disc_timer_->SetEnabled(true);
  return static_cast<int32_t>(result);
}

void TIpCustomRasDialer::BuildDialParams() {
  // Cleared first, so that nothing of an earlier call or of LoadEntryDialParams is left in fields
  // not set here.
  dial_params_ = {};
  dial_params_.dwSize = sizeof(RASDIALPARAMSA);
  CopyField(dial_params_.szEntryName, entry_name_);
  CopyField(dial_params_.szPhoneNumber, PhoneNumber);
  CopyField(dial_params_.szCallbackNumber, CallBackNumber);
  CopyField(dial_params_.szUserName, UserName);
  CopyField(dial_params_.szPassword, Password);
  CopyField(dial_params_.szDomain, Domain);
}

void TIpCustomRasDialer::BuildDialExtensions() {
  // The order is the contract: bit n of ExtendedDialOptions selects entry n. A value of 5 has bits
  // 0 and 2 set and gives RDEOPT_UsePrefixSuffix and RDEOPT_IgnoreModemSpeaker.
  static constexpr DWORD kFlags[] = {RDEOPT_UsePrefixSuffix,       RDEOPT_PausedStates,
                                     RDEOPT_IgnoreModemSpeaker,    RDEOPT_SetModemSpeaker,
                                     RDEOPT_IgnoreSoftwareCompression, RDEOPT_SetSoftwareCompression};
  dial_extensions_ = {};
  dial_extensions_.dwSize = sizeof(RASDIALEXTENSIONS);
  for (unsigned option = 0; option < std::size(kFlags); ++option)
    if (ExtendedDialOptions & (1u << option)) dial_extensions_.dwfOptions |= kFlags[option];
}

void TIpCustomRasDialer::Dispatch(TMessage& message) {
  if (message.Msg == dial_event_message_) {
    // RAS sends the connection state in WParam and the error in LParam; a nonzero error takes
    // precedence over the state.
    if (message.LParam != 0)
      DoDialError(static_cast<int32_t>(message.LParam));
    else
      DoDialStatus(static_cast<int32_t>(message.WParam));
    message.Result = 0;
    return;
  }
  if (message.Msg == WM_QUERYENDSESSION) {
    // Agrees to the end of the Windows session, so the dialer does not hold up a shut-down.
    message.Result = 1;
    return;
  }
  TComponent::Dispatch(message);
}

// The two final states have events of their own and do not reach OnDialStatus.
void TIpCustomRasDialer::DoDialStatus(int32_t state) {
  if (state == RASCS_Connected) {
    DoConnected();
    return;
  }
  if (state == RASCS_Disconnected) {
    DoDisconnected();
    return;
  }
  if (status_display_) {
    std::string text;
    if (state == RASCS_ConnectDevice)
      text = "Dialing " + PhoneNumber;
    else
      GetStatusText(state, text);
    status_display_->UpdateStatus(text);
  }
  OnDialStatus(this, state);
}

void TIpCustomRasDialer::DoConnected() {
  if (status_display_) status_display_->CloseStatus();
  OnConnected(this);
}

void TIpCustomRasDialer::DoDisconnected() {
  // The timer is already null while the destructor runs.
  if (disc_timer_) disc_timer_->SetEnabled(false);
  if (status_display_) status_display_->CloseStatus();
  OnDisconnected(this);
}

void TIpCustomRasDialer::DoDialError(int32_t error) {
  if (status_display_) {
    std::string text;
    GetErrorString(error, text);
    status_display_->UpdateStatus(text);
  }
  // The handler runs before Hangup, while the connection can still be queried. OnDisconnected
  // follows OnDialError.
  OnDialError(this, error);
  Hangup();
}

void TIpCustomRasDialer::DiscTimerTick(TObject*) {
  // Hangup releases the handle and, through DoDisconnected, stops the timer, so a dropped line is
  // reported once by this path.
  if (GetConnectState() == RASCS_Disconnected) Hangup();
}

HRASCONN TIpCustomRasDialer::FindConnection() {
  // The handle from Dial wins. Otherwise RAS is asked, which also finds connections that this
  // dialer did not start.
  if (connection_) return connection_;
  std::vector<RASCONNA> records(kEnumRecords);
  // RAS reads the record size from the first element only.
  records[0].dwSize = sizeof(RASCONNA);
  DWORD bytes = static_cast<DWORD>(records.size() * sizeof(RASCONNA));
  DWORD count = 0;  // some RAS versions leave it unwritten
  DWORD result = Ras().RasEnumConnectionsA()(records.data(), &bytes, &count);
  if (result != 0 || count == 0) return nullptr;
  count = std::min<DWORD>(count, kEnumRecords);
  // Without an entry name the first connection listed is taken, whichever entry it belongs to.
  if (entry_name_.empty()) return records[0].hrasconn;
  for (DWORD i = 0; i < count; ++i)
    if (FieldText(records[i].szEntryName) == entry_name_) return records[i].hrasconn;
  return nullptr;
}

DWORD TIpCustomRasDialer::GetConnectStatus(RASCONNSTATUSA& status) {
  status = {};
  status.dwSize = sizeof(RASCONNSTATUSA);
  HRASCONN handle = FindConnection();
  return Ras().RasGetConnectStatusA()(handle, &status);
}

// A failed query gives 0, which is also the value of RASCS_OpenPort, so callers cannot tell the
// two apart. DiscTimerTick acts on neither.
int32_t TIpCustomRasDialer::GetConnectState() {
  RASCONNSTATUSA status;
  return GetConnectStatus(status) == 0 ? static_cast<int32_t>(status.rasconnstate) : 0;
}

void TIpCustomRasDialer::Hangup() {
  HRASCONN handle = FindConnection();
  TIpRasAccess::RasHangUpFn hang_up = Ras().RasHangUpA();
  hang_up(handle);
  // Cleared before the wait, which goes on with the local copy of the handle.
  connection_ = nullptr;
  // RAS answers 0 while it still holds the connection and ERROR_INVALID_HANDLE once it
  // has let it go. Any other answer ends the wait too, and so does the time limit: a RAS
  // that never lets go must not freeze the program. A null handle has nothing to release.
  if (handle) {
    DWORD start = ::GetTickCount();
    // The first 100 rounds only yield the time slice, later ones sleep 5 ms. The unsigned
    // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    for (unsigned calls = 0; hang_up(handle) == 0; ++calls) {
      if (::GetTickCount() - start >= kHangupWaitLimitMs) break;
      ::Sleep(calls < 100 ? 0 : 5);
    }
  }
  if (status_display_) status_display_->CloseStatus();
  if (!destroying_) DoDisconnected();
}

// Replaces the public dial fields with those RAS holds for the entry. On an error they keep their
// values, though dial_params_ has been reset.
int32_t TIpCustomRasDialer::LoadEntryDialParams() {
  if (entry_name_.empty()) return kCannotFindPhonebookEntry;
  dial_params_ = {};
  dial_params_.dwSize = sizeof(RASDIALPARAMSA);
  CopyField(dial_params_.szEntryName, entry_name_);
  BOOL password_saved = FALSE;
  DWORD result = Ras().RasGetEntryDialParamsA()(PhonebookArgument(), &dial_params_, &password_saved);
  if (result != 0) return static_cast<int32_t>(result);
  PhoneNumber = FieldText(dial_params_.szPhoneNumber);
  CallBackNumber = FieldText(dial_params_.szCallbackNumber);
  UserName = FieldText(dial_params_.szUserName);
  Domain = FieldText(dial_params_.szDomain);
  // Without a saved password the field is emptied, so the previous entry's password does not stay
  // behind.
  Password = password_saved ? FieldText(dial_params_.szPassword) : std::string();
  return 0;
}

void TIpCustomRasDialer::SetEntryName(const std::string& value) {
  // Stored before the load, which reads it. A successful load overwrites PhoneNumber, UserName and
  // the rest, so values of one's own must be set after the entry name.
  entry_name_ = value;
  if (ComponentState() & csDesigning) return;
  if (LoadEntryDialParams() != 0 || !entry_name_cbx_) return;
  // The list shows the entry; its change handler is told directly, so that the list's
  // own change processing does not set the dialer again.
  entry_name_cbx_->SetItemIndex(entry_name_cbx_->Items().IndexOf(entry_name_));
  if (entry_name_cbx_->OnChange) entry_name_cbx_->OnChange(entry_name_cbx_);
}

int32_t TIpCustomRasDialer::ListConnections(TStrings* strings) {
  // -1 stands for a missing list; other results are RAS codes, 0 for success. The list is cleared
  // before the query and so stays empty on an error.
  if (!strings) return -1;
  strings->Clear();
  std::vector<RASCONNA> records(kEnumRecords);
  records[0].dwSize = sizeof(RASCONNA);
  DWORD bytes = static_cast<DWORD>(records.size() * sizeof(RASCONNA));
  DWORD count = 0;
  DWORD result = Ras().RasEnumConnectionsA()(records.data(), &bytes, &count);
  if (result == 0)
    for (DWORD i = 0; i < std::min<DWORD>(count, kEnumRecords); ++i) strings->Add(FieldText(records[i].szEntryName));
  return static_cast<int32_t>(result);
}

int32_t TIpCustomRasDialer::ListPhonebookEntries(TStrings* strings) {
  if (!strings) return -1;
  strings->Clear();
  std::vector<RASENTRYNAMEA> records(kEnumRecords);
  records[0].dwSize = sizeof(RASENTRYNAMEA);
  DWORD bytes = static_cast<DWORD>(records.size() * sizeof(RASENTRYNAMEA));
  DWORD count = 0;
  DWORD result = Ras().RasEnumEntriesA()(nullptr, PhonebookArgument(), records.data(), &bytes, &count);
  if (result == 0)
    for (DWORD i = 0; i < std::min<DWORD>(count, kEnumRecords); ++i) strings->Add(FieldText(records[i].szEntryName));
  return static_cast<int32_t>(result);
}

int32_t TIpCustomRasDialer::CreatePhonebookEntry() {
  return static_cast<int32_t>(Ras().RasCreatePhonebookEntryA()(nullptr, PhonebookArgument()));
}

int32_t TIpCustomRasDialer::EditPhonebookEntry() {
  if (entry_name_.empty()) return kCannotFindPhonebookEntry;
  return static_cast<int32_t>(Ras().RasEditPhonebookEntryA()(nullptr, PhonebookArgument(), entry_name_.c_str()));
}

void TIpCustomRasDialer::GetErrorString(int32_t code, std::string& text) {
  // Zeroed, so the text comes out empty if RAS writes nothing for the code.
  char buffer[257] = {};
  Ras().RasGetErrorStringA()(static_cast<UINT>(code), buffer, sizeof buffer);
  text = FieldText(buffer);
}

void TIpCustomRasDialer::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opInsert) {
    auto* display = dynamic_cast<TIpAbstractRasStatus*>(component);
    auto* combo = dynamic_cast<TIpRasEntryComboBox*>(component);
    // The first free display and the first free list are taken. The own pointer is set before the
    // partner is told, so the partner already finds the link in place.
    if (display && !status_display_ && !display->RasDialer()) {
      status_display_ = display;
      display->SetRasDialer(this);
    } else if (combo && !entry_name_cbx_ && !combo->RasDialer()) {
      entry_name_cbx_ = combo;
      combo->SetRasDialer(this);
    }
  } else if (component && component == status_display_) {
    status_display_ = nullptr;
  } else if (component && component == entry_name_cbx_) {
    entry_name_cbx_ = nullptr;
  }
}
