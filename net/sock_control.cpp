/*
 * Turns the messages of a hidden window into socket handling and events: WinSock notices, look-up
 * replies, timer ticks and messages the component posts to itself. A notice goes from Dispatch
 * through HandleNotice to the socket found by its handle, and the text lines it yields wait in a
 * queue until the notice has been handled. Look-ups in progress are held in a list until their
 * reply arrives or the component is destroyed. The remaining methods pass calls on to data
 * sockets, track terminal windows, resolve addresses and render debug log entries.
 */
#include "net/sock_control.h"

#include "framework/application.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "framework/utility_window.h"
#include "net/debug_log_text.h"
#include "net/ip_utils.h"
#include "net/socket_data.h"
#include "net/winsock_access.h"

namespace {

// SetTimer and KillTimer share this id, so the window has at most one timer of this component.
constexpr UINT_PTR kTimerId = 1;

std::string CountWord(uint32_t length) { return length == 1 ? "byte" : "bytes"; }

// A port text of 1-5 digits after the last colon; false when there is none.
bool SplitPort(const std::string& address, std::string& host, std::string& port) {
  const size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon + 1 >= address.size()) return false;
  for (size_t i = colon + 1; i < address.size(); ++i) {
    if (address[i] < '0' || address[i] > '9') return false;
  }
  host = address.substr(0, colon);
  port = address.substr(colon + 1);
  return true;
}

}  // namespace

// Milliseconds between two GetTickCount values. That counter wraps to 0 after about 49.7 days, so
// a now below last is taken as one wrap, and the part before it is added to the part after it:
// last 0xFFFFFFF0 and now 0x10 give 15 + 16 = 31.
uint32_t IpTickElapsed(uint32_t last, uint32_t now) {
  return last <= now ? now - last : (0xFFFFFFFFu - last) + now;
}

TIpSockControl::TIpSockControl(TComponent* owner) : TIpBaseComponent(owner) {
  // The window comes before the timer is set at the end, because SetTimerInterval needs its
  // handle.
  window_ = std::make_unique<TUtilityWindow>(this);
  debug_log_ = std::make_unique<TIpDebugLog>(this);
  event_log_ = std::make_unique<TIpEventLog>(this);
  sock_inits_ = std::make_unique<TIpDataInits>();
  event_log_->SetDateTimeFormat("yyyy.mm.dd hh:nn:ss");
  event_log_->SetFileName("event.log");
  local_address_.sin_family = AF_INET;
  SetTimerInterval(500);
}

// Teardown runs in a fixed order: the timer stops while the window still exists, then open
// look-ups are cancelled, and the debug log is written last.
TIpSockControl::~TIpSockControl() {
  SetTimerInterval(0);
  for (const TLookup& lookup : lookups_) {
    try {
      // Cancelling must come before the list is cleared: WinSock writes a reply into the buffer
      // held by the entry, which would be freed memory otherwise.
      IpWinSockAccess().WSACancelAsyncRequest(lookup.request);
    } catch (const Exception&) {
      // Without the library there is nothing to cancel.
    }
  }
  lookups_.clear();
  if (debug_log_ && (ComponentState() & csDesigning) == 0 && !debug_log_->IsEmpty()) {
    // The barrier keeps a failed write from throwing out of the destructor, which would end the
    // program.
    ExceptionBarrier(this, [&] { debug_log_->WriteLog(); });
  }
}

HWND TIpSockControl::WindowHandle() const { return window_->Handle(); }

// Protocol name and socket type change together, and only while there is no socket, since an
// existing one was created with the old type.
void TIpSockControl::SetSockProtocol(TIpSockProtocol value) {
  if (HasSocket()) throw EIpActiveError("Cannot set property on an active socket");
  sock_protocol_ = value;
  if (value == TIpSockProtocol::spTcp) {
    protocol_name_ = "tcp";
    socket_type_ = SOCK_STREAM;
  } else {
    protocol_name_ = "udp";
    socket_type_ = SOCK_DGRAM;
  }
}

// Zero stops the timer and an unchanged value does nothing, so setting the same interval again
// does not restart the current period.
void TIpSockControl::SetTimerInterval(uint32_t value) {
  if (value == timer_interval_) return;
  timer_interval_ = value;
  ::KillTimer(WindowHandle(), kTimerId);
  if (value == 0) return;
  if (::SetTimer(WindowHandle(), kTimerId, value, nullptr) == 0) {
    throw EOutOfResources("Not enough system timers available");
  }
  // Idle time is counted from here, so the first tick does not include the time during which no
  // timer ran.
  last_tick_ = ::GetTickCount();
}

// --- The hidden window ---------------------------------------------------------------

void TIpSockControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_TIMER:
      TimerTick();
      return;
    case WM_QUERYENDSESSION:
      // A result of 1 tells Windows that this window does not object to the session ending.
      message.Result = 1;
      return;
    case kIpMsgLookupReply:
      // WinSock puts the request handle in WParam and the error code in the high word of LParam; 0
      // there means success.
      HandleLookupReply(reinterpret_cast<HANDLE>(message.WParam), HIWORD(message.LParam));
      return;
    case kIpMsgSocketNotice: {
      // Lines of earlier notices first: WinSock's notices may overtake a posted 4756.
      if (!pending_lines_.empty()) ExceptionBarrier(this, [&] { DeliverPendingLines(); });
      // While this is above 0, DoReadLine only queues, because the delivery below follows anyway.
      // It is a counter and not a flag because a handler that runs its own message loop can let
      // another notice in before this one ends.
      ++notice_depth_;
      HandleNotice(static_cast<SOCKET>(message.WParam), LOWORD(message.LParam), HIWORD(message.LParam));
      --notice_depth_;
      // The lines this notice produced, now that it has been handled.
      if (!pending_lines_.empty()) ExceptionBarrier(this, [&] { DeliverPendingLines(); });
      return;
    }
    case kIpMsgFreeSocket: {
      // Only a socket that closed after sending; a new socket may carry the same handle.
      TIpBaseSocket* socket = SocketByHandle(static_cast<SOCKET>(message.WParam), false);
      if (socket && socket->Closed()) FreeSocket(socket->Handle());
      return;
    }
    case kIpMsgSendFailed: {
      const SOCKET handle = static_cast<SOCKET>(message.WParam);
      // A socket closed meanwhile (or a new one under the same handle) has nothing to report.
      TIpDataSocket* socket = DataSocketByHandle(handle, false);
      if (!socket || socket->SendError() == 0 || socket->Closed()) return;
      const int error = static_cast<int>(message.LParam);
      ExceptionBarrier(this, [&] {
        // The error is reported before the close, while the socket can still be found by its
        // handle.
        DoError(handle, error, IpWinSockErrorMessage(error, "send"));
        HandleClose(handle);
      });
      return;
    }
    case kIpMsgReadLine:
      // Cleared before the delivery, so that lines queued by a handler, or left over when a
      // handler throws, can post a new message.
      lines_posted_ = false;
      DeliverPendingLines();
      return;
    case kIpMsgTerminalsTold:
      EndKeepingForTerminals(static_cast<SOCKET>(message.WParam), static_cast<uint32_t>(message.LParam));
      return;
    case kIpMsgTerminalResized:
      if (TIpDataSocket* socket = DataSocketByHandle(static_cast<SOCKET>(message.WParam), false)) {
        socket->SendWindowSize();
      }
      return;
    default:
      TIpBaseComponent::Dispatch(message);
  }
}

// Handles one notice and keeps handler exceptions out of the window procedure: WinSock errors go
// to OnError, anything else to the application's handler.
void TIpSockControl::HandleNotice(SOCKET socket, int event, int error) {
  try {
    if (error != 0) {
      DoError(socket, error, IpWinSockErrorMessage(error, IpSockEventName(event)));
      // A connection that closed with an error still has to be closed and freed here, since the
      // switch below is not reached.
      if (event == FD_CLOSE) HandleClose(socket);
      return;
    }
    switch (event) {
      case FD_READ: HandleRead(socket); break;
      case FD_WRITE: HandleWrite(socket); break;
      case FD_OOB: HandleOob(socket); break;
      case FD_ACCEPT: HandleAccept(socket); break;
      case FD_CONNECT: HandleConnect(socket); break;
      case FD_CLOSE: HandleClose(socket); break;
      default: break;
    }
  } catch (const EIpWinSockError& e) {
    ExceptionBarrier(this, [&] { DoError(socket, e.ErrorCode(), e.Message()); });
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TIpSockControl::TimerTick() {
  try {
    // Second chance for lines whose message could not be posted earlier.
    PostPendingLines();
    DoTick();
  } catch (...) {
    // The timer stops for good; the application shows the exception, and OnError tells
    // whoever waits on this component, so that a session ends instead of hanging.
    timer_interval_ = 0;
    ::KillTimer(WindowHandle(), kTimerId);
    int code = 0;
    std::string text;
    try {
      // Rethrows the exception being handled, only to sort it by type and take its code and text.
      // Anything but a WinSock error keeps code 0.
      throw;
    } catch (const EIpWinSockError& e) {
      code = e.ErrorCode();
      text = e.Message();
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
      text = "Unknown exception";
    }
    // This still runs inside the outer catch block, so the original exception is the current one
    // again.
    if (Application) Application->HandleException(this);
    ExceptionBarrier(this, [&] { DoError(TickSocket(), code, text); });
  }
}

void TIpSockControl::DoTick() {
  const uint32_t now = ::GetTickCount();
  // Measured time is used instead of the interval, because Windows merges timer messages when the
  // queue is busy: with an interval of 500, one tick may stand for several seconds.
  const uint32_t elapsed = IpTickElapsed(last_tick_, now);
  // Stored before CheckIdle, so that an exception there does not make the same span count twice.
  last_tick_ = now;
  CheckIdle(elapsed);
}

void TIpSockControl::HandleLookupReply(HANDLE request, int error) {
  auto it = lookups_.begin();
  while (it != lookups_.end() && it->request != request) ++it;
  // A reply whose request is not in the list is ignored.
  if (it == lookups_.end()) return;
  // The entry leaves the list before any handler runs, so a handler may start new look-ups. Moving
  // the vector keeps its memory block in place, which matters because the hostent or servent
  // inside points into that same block.
  TLookup lookup = std::move(*it);
  lookups_.erase(it);
  if (error != 0) {
    DoErrorReply(request, error, IpWinSockErrorMessage(error, IpLookupKindName(lookup.kind)));
    return;
  }
  switch (lookup.kind) {
    case 0:
      DoAddressReply(request, GetHostAddress(reinterpret_cast<const hostent*>(lookup.buffer.data()), 0));
      break;
    case 1:
      DoNameReply(request, reinterpret_cast<const hostent*>(lookup.buffer.data())->h_name);
      break;
    case 2:
      // The port arrives in network byte order: port 25 reads as 0x1900 (6400) on a little-endian
      // machine and becomes 25 again here.
      DoPortReply(request, NetToHostShort(reinterpret_cast<const servent*>(lookup.buffer.data())->s_port));
      break;
    case 3:
      DoServiceReply(request, reinterpret_cast<const servent*>(lookup.buffer.data())->s_name);
      break;
    default:
      break;
  }
}

void TIpSockControl::AddLookup(HANDLE request, int kind, std::vector<char> reply_buffer) {
  // Moved and not copied, so the block that WinSock fills keeps its address. The kind decides how
  // HandleLookupReply reads it: 0 address, 1 name, 2 port, 3 service.
  lookups_.push_back(TLookup{request, kind, std::move(reply_buffer)});
}

// Removes the queued notices of one socket, so that they cannot reach a later socket to which
// WinSock gives the same handle.
void TIpSockControl::ForgetNotices(SOCKET socket) {
  if (!window_) return;
  const HWND window = WindowHandle();
  std::vector<MSG> others;
  MSG msg;
  while (::PeekMessageW(&msg, window, kIpMsgSocketNotice, kIpMsgSocketNotice, PM_REMOVE | PM_NOYIELD)) {
    if (static_cast<SOCKET>(msg.wParam) != socket) others.push_back(msg);
  }
  // Posted back only after the loop has emptied the queue of notices; posting inside the loop
  // would make it fetch its own messages without end. The notices keep their order among
  // themselves but move behind other messages already posted.
  for (const MSG& m : others) ::PostMessageW(window, m.message, m.wParam, m.lParam);
}

// --- Lines ---------------------------------------------------------------------------

void TIpSockControl::DoReadLine(SOCKET socket, const std::string& line) {
  // The line is copied into the queue with its socket handle, so it can still be delivered after
  // the socket has gone.
  pending_lines_.push_back(TPendingLine{socket, line});
  // Inside a notice the lines follow when it has been handled; elsewhere (a Disconnect
  // that drains) message 4756 brings them.
  if (notice_depth_ == 0) PostPendingLines();
}

void TIpSockControl::DoReadLinePiece(SOCKET, const std::string&) {}

void TIpSockControl::SetLinePieces(SOCKET socket, bool on) {
  if (TIpDataSocket* data = DataSocketByHandle(socket, false)) data->SetLinePieces(on);
}

void TIpSockControl::PostPendingLines() {
  // At most one such message is under way at a time; it delivers the whole queue, so further lines
  // need none of their own.
  if (lines_posted_ || pending_lines_.empty()) return;
  // A failed post is tried again by the next line or the next timer tick.
  lines_posted_ = window_->Post(kIpMsgReadLine, 0, 0);
}

// Hands the queued lines to OnReadLine in order of arrival. The Repost object acts on leaving:
// after a normal run the queue is empty and it does nothing, but when a handler throws it posts a
// message for the lines that remain.
void TIpSockControl::DeliverPendingLines() {
  struct Repost {
    TIpSockControl* self;
    ~Repost() { self->PostPendingLines(); }
  } repost{this};
  while (!pending_lines_.empty()) {
    TPendingLine pending = std::move(pending_lines_.front());
    // Taken off the queue before the handler runs, so neither an exception nor a nested delivery
    // hands out the same line twice.
    pending_lines_.pop_front();
    if (OnReadLine) OnReadLine(this, pending.socket, pending.line);
  }
}

// --- Events --------------------------------------------------------------------------

void TIpSockControl::DoAddressReply(HANDLE request, const in_addr& address) {
  if (OnAddressReply) OnAddressReply(this, request, address);
}
void TIpSockControl::DoError(SOCKET socket, int error_code, const std::string& error_text) {
  if (OnError) OnError(this, socket, error_code, error_text);
}
void TIpSockControl::DoErrorReply(HANDLE request, int error_code, const std::string& error_text) {
  if (OnErrorReply) OnErrorReply(this, request, error_code, error_text);
}
void TIpSockControl::DoIdleTimeout(SOCKET socket, bool& reset) {
  // The handler answers through reset; without a handler the caller's value stands.
  if (OnIdleTimeout) OnIdleTimeout(this, socket, reset);
}
void TIpSockControl::DoItemSent(SOCKET socket, uint32_t item, uint32_t remaining) {
  if (OnItemSent) OnItemSent(this, socket, item, remaining);
}
void TIpSockControl::DoNameReply(HANDLE request, const std::string& name) {
  if (OnNameReply) OnNameReply(this, request, name);
}
void TIpSockControl::DoPortReply(HANDLE request, int port) {
  if (OnPortReply) OnPortReply(this, request, port);
}
void TIpSockControl::DoServiceReply(HANDLE request, const std::string& service) {
  if (OnServiceReply) OnServiceReply(this, request, service);
}

void TIpSockControl::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                              const TIpSockStatRec& stats) {
  // StatusEvents filters the event only; connects and disconnects are logged whether or not it
  // contains them.
  if (OnStatus && StatusEvents.Contains(event)) OnStatus(this, socket, event, connection, stats);
  if (event == TIpStatusType::stConnect) LogConnection("Connect: ", connection);
  if (event == TIpStatusType::stDisconnect) LogConnection("Close:   ", connection);
}

void TIpSockControl::LogConnection(const char* prefix, const TIpConnRec& connection) {
  // Checked first, so that no address texts are built while logging is off.
  if (!event_log_ || !event_log_->Enabled()) return;
  const std::string local = AddressToText(connection.LocalAddr) + ":" + UIntToStr(connection.LocalPort);
  const std::string remote = AddressToText(connection.RemoteAddr) + ":" + UIntToStr(connection.RemotePort);
  event_log_->WriteEntry(Format("%sLoc: %s Rem: %s", prefix, local, remote));
}

// --- Notices -------------------------------------------------------------------------

TIpBaseSocket* TIpSockControl::SocketByHandle(SOCKET socket, bool raise_if_missing) {
  (void)socket;
  // No handle is found in this version: the caller gets an exception or null, as it asked.
  if (raise_if_missing) throw EIpNoSocketError("Socket not assigned");
  return nullptr;
}

// Narrows the look-up to data sockets. A socket of another kind counts as missing too, so with
// raise_if_missing the result is never null and callers may use it unchecked.
TIpDataSocket* TIpSockControl::DataSocketByHandle(SOCKET socket, bool raise_if_missing) {
  auto* data = dynamic_cast<TIpDataSocket*>(SocketByHandle(socket, raise_if_missing));
  if (!data && raise_if_missing) throw EIpNoSocketError("Socket not assigned");
  return data;
}

void TIpSockControl::HandleAccept(SOCKET socket) {
  if (TIpBaseSocket* s = SocketByHandle(socket, false)) {
    TIpSocketUse use(s);
    s->HandleAccept();
  }
}

// A handle that is no longer known is ignored, so a second close for the same socket, such as
// FD_CLOSE after a failed send, does nothing.
void TIpSockControl::HandleClose(SOCKET socket) {
  TIpBaseSocket* s = SocketByHandle(socket, false);
  if (!s) return;
  TIpSocketUse use(s);
  s->HandleClose();
  // A handler may have freed it already (and made another).
  if (SocketByHandle(socket, false) == s) FreeSocket(socket);
}

void TIpSockControl::HandleConnect(SOCKET socket) {
  if (TIpBaseSocket* s = SocketByHandle(socket, false)) {
    TIpSocketUse use(s);
    s->HandleConnect();
  }
}

void TIpSockControl::HandleOob(SOCKET socket) {
  if (TIpBaseSocket* s = SocketByHandle(socket, false)) {
    TIpSocketUse use(s);
    s->HandleOob();
  }
}

void TIpSockControl::HandleRead(SOCKET socket) {
  if (TIpBaseSocket* s = SocketByHandle(socket, false)) {
    TIpSocketUse use(s);
    s->HandleRead();
  }
}

void TIpSockControl::HandleWrite(SOCKET socket) {
  if (TIpBaseSocket* s = SocketByHandle(socket, false)) {
    TIpSocketUse use(s);
    s->HandleWrite();
  }
}

// --- Operations on sockets -----------------------------------------------------------

uint32_t TIpSockControl::PutBlock(SOCKET socket, const void* buffer, uint32_t length, bool close_after_send) {
  // Sending and statistics raise EIpNoSocketError for an unknown handle, while the terminal
  // methods further down pass over it quietly.
  return DataSocketByHandle(socket, true)->PutBlock(buffer, length, close_after_send);
}

uint32_t TIpSockControl::PutString(SOCKET socket, const std::string& text, bool close_after_send) {
  return DataSocketByHandle(socket, true)->PutString(text, close_after_send);
}

void TIpSockControl::ResetStatistics(SOCKET socket) { DataSocketByHandle(socket, true)->ResetStatistics(); }

void TIpSockControl::GetStatistics(SOCKET socket, TIpSockStatRec& stats) {
  stats = DataSocketByHandle(socket, true)->Statistics();
}

// Returns true only when the window was registered with a live data socket. If the socket has
// already closed, the window is still sent the bytes kept from it, but the result is false because
// nothing more will follow.
bool TIpSockControl::RegisterTerminal(SOCKET socket, HWND window) {
  TIpDataSocket* data = DataSocketByHandle(socket, false);
  if (!data) {
    const TKeptForTerminals& kept = kept_of_closed_socket_;
    if (kept.socket == socket && !kept.bytes.empty()) {
      IpPostReceivedCopy(window, reinterpret_cast<const uint8_t*>(kept.bytes.data()), kept.bytes.size());
    }
    return false;
  }
  data->RegisterWindow(window);
  return true;
}

void TIpSockControl::DeregisterTerminal(SOCKET socket, HWND window) {
  if (TIpDataSocket* data = DataSocketByHandle(socket, false)) data->DeregisterWindow(window);
}

IIpTelnetTerminal* TIpSockControl::GetMasterTerminal(SOCKET socket) {
  TIpDataSocket* data = DataSocketByHandle(socket, false);
  return data ? data->GetMasterTerminal() : nullptr;
}

void TIpSockControl::SetMasterTerminal(SOCKET socket, IIpTelnetTerminal* terminal) {
  if (TIpDataSocket* data = DataSocketByHandle(socket, false)) data->SetMasterTerminal(terminal);
}

// Adds without looking for duplicates; RemoveTerminalWindow takes out one entry per call, so each
// add needs its own remove.
void TIpSockControl::AddTerminalWindow(HWND window) { terminal_windows_.push_back(window); }

// Posts the connected status to the windows and then lets the socket keep its received bytes for a
// while, so that a window which registers only on handling that notice does not miss the first
// data.
void TIpSockControl::TellTerminalsConnected(SOCKET socket, const std::vector<HWND>& windows) {
  bool told = false;
  for (HWND window : windows) {
    if (::PostMessageW(window, kIpMsgConnectionStatus, static_cast<WPARAM>(socket), kIpStatusConnected)) told = true;
  }
  TIpDataSocket* data = DataSocketByHandle(socket, false);
  // If no window could be told, or the socket is not a data socket, there is nobody to keep bytes
  // for.
  if (!told || !data) return;
  // The end of the keeping comes behind the notices, once the windows have handled them.
  if (++last_keeping_period_ == 0) ++last_keeping_period_;
  // The period number travels with the message, so that a late end message cannot stop the keeping
  // of a newer socket under the same handle. Keeping starts only once this post has succeeded;
  // otherwise nothing would end it.
  if (::PostMessageW(WindowHandle(), kIpMsgTerminalsTold, static_cast<WPARAM>(socket),
                     static_cast<LPARAM>(last_keeping_period_))) {
    data->KeepForTerminals(last_keeping_period_);
  }
}

void TIpSockControl::KeepForTerminalsOfClosedSocket(SOCKET socket, uint32_t period, std::string bytes) {
  // There is room for one closed socket; a later one replaces the bytes of the earlier.
  kept_of_closed_socket_ = TKeptForTerminals{socket, period, std::move(bytes)};
}

void TIpSockControl::EndKeepingForTerminals(SOCKET socket, uint32_t period) {
  if (TIpDataSocket* data = DataSocketByHandle(socket, false)) data->StopKeepingForTerminals(period);
  // Compared by period and not by handle, since the record may by now belong to another
  // connection.
  if (kept_of_closed_socket_.period == period) kept_of_closed_socket_ = TKeptForTerminals{};
}

void TIpSockControl::RemoveTerminalWindow(HWND window) {
  for (auto it = terminal_windows_.begin(); it != terminal_windows_.end(); ++it) {
    if (*it == window) {
      terminal_windows_.erase(it);
      return;
    }
  }
}

// --- Addresses -----------------------------------------------------------------------

void TIpSockControl::ParseAddress(const std::string& address, sockaddr_in& sock_addr, uint16_t default_port) {
  // Fills sock_addr from "host:port", a bare host or a URL. A port in the text wins over
  // default_port, and the host is tried as a dotted address before its name is looked up. An
  // address that cannot be resolved raises EIpWinSockError.
  TIpWinSockAccess& ws = IpWinSockAccess();
  sock_addr = sockaddr_in{};
  sock_addr.sin_family = AF_INET;
  std::string host, port_text;
  if (!SplitPort(address, host, port_text)) {
    TIpAddrRec rec;
    IpUtils::ParseUrl(address, rec);
    host = rec.Host;
    port_text = rec.Port;
  }
  int32_t port = default_port;
  // Text longer than five characters becomes 0 without being converted, so it cannot overflow and
  // fails the range check below. "70000" is converted and fails that same check.
  if (!port_text.empty()) port = port_text.size() > 5 ? 0 : StrToInt(port_text);
  if (host.empty()) throw EIpWinSockError("Destination address required");
  if (port < 1 || port > 65535) throw EIpWinSockError(Format("Invalid port in address '%s'", address));
  sock_addr.sin_port = ws.htons(static_cast<u_short>(port));
  // Handled apart because inet_addr returns INADDR_NONE, which is also 0xFFFFFFFF, for text it
  // cannot read; the broadcast address would otherwise be looked up as a name.
  if (host == "255.255.255.255") {
    sock_addr.sin_addr.s_addr = 0xFFFFFFFFu;
    return;
  }
  sock_addr.sin_addr.s_addr = ws.inet_addr(host.c_str());
  if (sock_addr.sin_addr.s_addr != INADDR_NONE) return;
  sock_addr.sin_addr.s_addr = LookupAddress(host);
  if (sock_addr.sin_addr.s_addr == 0) {
    // Wine leaves a stale code for unknown names: anything but a look-up code is 11001.
    const int error = ws.WSAGetLastError();
    throw EIpWinSockError(error >= kIpErrHostNotFound && error <= kIpErrNoData ? error : kIpErrHostNotFound,
                          "GetHostByName");
  }
}

// Blocks the calling thread until the name is resolved. The address is in network byte order, and
// 0 means that none was found.
uint32_t TIpSockControl::LookupAddress(const std::string& host_name) {
  const hostent* host = IpWinSockAccess().gethostbyname(host_name.c_str());
  if (!host) return 0;
  return GetHostAddress(host, 0).s_addr;
}

// Reads dotted addresses only and looks up no names; other text gives INADDR_NONE.
uint32_t TIpSockControl::TextToAddress(const std::string& text) { return IpWinSockAccess().inet_addr(text.c_str()); }

std::string TIpSockControl::AddressToText(const in_addr& address) {
  const char* text = IpWinSockAccess().inet_ntoa(address);
  // Copied into a string at once, because inet_ntoa reuses one buffer per thread: LogConnection,
  // which converts two addresses in a row, depends on this.
  return text ? text : "";
}

uint16_t TIpSockControl::HostToNetShort(uint16_t value) { return IpWinSockAccess().htons(value); }
uint16_t TIpSockControl::NetToHostShort(uint16_t value) { return IpWinSockAccess().ntohs(value); }
uint32_t TIpSockControl::NetToHostLong(uint32_t value) { return IpWinSockAccess().ntohl(value); }

in_addr TIpSockControl::GetHostAddress(const hostent* host, int index) {
  int count = 0;
  while (count < 256 && host->h_addr_list[count]) ++count;
  // A list with no end within 256 entries counts as empty, so only index 0 is still accepted.
  if (count >= 256) count = 0;
  if (index != 0 && index >= count) throw EIpIndexError("Index out of range");
  in_addr address{};
  if (index < 0 || host->h_addr_list[index] == nullptr) return address;
  std::memcpy(&address, host->h_addr_list[index], sizeof(address));
  return address;
}

std::string TIpSockControl::GetLocalHostName() {
  char name[256] = {};
  // Failure shows only as an empty name.
  if (IpWinSockAccess().gethostname(name, sizeof(name)) != 0) return "";
  name[sizeof(name) - 1] = '\0';
  return name;
}

std::string TIpSockControl::GetWinSockDescription() { return IpWinSockAccess().WsaData().szDescription; }
std::string TIpSockControl::GetWinSockStatus() { return IpWinSockAccess().WsaData().szSystemStatus; }
// The low byte holds the major and the high byte the minor version, so 2.1 reads as 0x0102.
uint16_t TIpSockControl::GetWinSockVersion() { return IpWinSockAccess().WsaData().wVersion; }

// --- Debug log -----------------------------------------------------------------------

std::string TIpSockControl::RenderDebugEntry(const TIpDebugEntry& entry) {
  // The text depends on the entry alone and on no component, which is why a static function can
  // serve as the renderer. An unknown kind gives an empty text.
  const uint32_t n = entry.Length;
  switch (entry.Kind) {
    case kIpDebugRead:
      return Format("Read - %d %s read from socket %d\r\n", n, CountWord(n), entry.Socket) +
             IpDebugHexDump(entry.Data, n);
    case kIpDebugWrite:
      return Format("Write - %d %s written to socket %d\r\n", n, CountWord(n), entry.Socket) +
             IpDebugHexDump(entry.Data, n);
    case kIpDebugRecvApi:
      return Format("[%d] Recv API: %d %s read\r\n", entry.Socket, n, CountWord(n)) + IpDebugHexDump(entry.Data, n);
    case kIpDebugSendApi:
      return Format("[%d] Send API: %d %s written\r\n", entry.Socket, n, CountWord(n)) +
             IpDebugHexDump(entry.Data, n);
    default:
      return "";
  }
}

uint32_t TIpSockControl::DebugRenderer() {
  // The static local registers the renderer once, on the first call; later calls return the same
  // id.
  static const uint32_t id = IpDebugRendererId(&TIpSockControl::RenderDebugEntry);
  return id;
}

std::string TIpSockControl::DebugEntryText(intptr_t socket, uint32_t kind, const void* data,
                                           uint32_t length) const {
  TIpDebugEntry entry;
  entry.Renderer = DebugRenderer();
  entry.Socket = static_cast<uint32_t>(socket);
  entry.Kind = kind;
  entry.Length = length;
  // The entry only points at the caller's bytes. That suffices because it is rendered before this
  // method returns.
  entry.Data = static_cast<const uint8_t*>(data);
  return RenderDebugEntry(entry);
}
