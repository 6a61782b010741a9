/*
 * Adds data transfer to the base socket: buffer sizes, line assembly, traffic counts, copies for
 * terminals and idle time-outs. Read notices that cannot be served yet are remembered in flags and
 * posted again once the obstacle is gone. Close drains the input and hands over what is left
 * before the base part reports the disconnect. Calls into the owner can release the socket, so
 * Gone() is tested after them before more is delivered.
 */
#include "net/socket_data.h"

#include "net/sock_control.h"
#include "net/winsock_access.h"

TIpDataSocket::TIpDataSocket(TIpSockControl* owner, SOCKET handle, const sockaddr_in& local_address,
                             const TIpDataInits* inits, const TIpSocksServerInfo* socks_server)
    : TIpBaseSocket(owner, socks_server) {
  const TIpDataInits defaults;
  // Without inits the defaults fill the fields here, but Open still receives the null pointer and
  // so applies no socket options.
  const TIpDataInits& settings = inits ? *inits : defaults;
  fixed_line_length_ = settings.FixedLineLength;
  idle_timeout_ = settings.IdleTimeout;
  assembler_.Settings.LineTermChar = settings.LineTermChar;
  assembler_.Settings.LineTerminator = settings.LineTerminator;
  assembler_.Settings.FixedLineLength = settings.FixedLineLength;
  assembler_.Settings.StripLineTerminator = settings.StripLineTerminator;
  LogOptions = settings.LogOptions;
  ReceiveMode = settings.ReceiveMode;
  // The buffer sizes below need the handle that Open sets.
  Open(handle, local_address, inits);
  SetReceiveBufferSize(settings.ReceiveBufferSize);
  SetSendBufferSize(settings.SendBufferSize);
}

TIpDataSocket::~TIpDataSocket() = default;

void TIpDataSocket::SelectEvents() {
  if (IpWinSockAccess().WSAAsyncSelect(handle_, Owner()->WindowHandle(), kIpMsgSocketNotice,
                                       FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) == SOCKET_ERROR) {
    throw EIpWinSockError(LastError(), "WsaAsyncSelect");
  }
}

void TIpDataSocket::SetBufferSize(int option, int32_t size) {
  TIpWinSockAccess& ws = IpWinSockAccess();
  // A size is a wish for room: a system buffer that is larger already is kept, as
  // shrinking it only slows the connection down.
  int32_t current = 0;
  int length = sizeof(current);
  if (ws.getsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<char*>(&current), &length) == 0 &&
      current >= size) {
    return;
  }
  // Halves the wish until the system accepts it: 8192 is followed by 4096 and 2048, then 1024 ends
  // the loop with the buffer unchanged. A wish of 1460 or less is never requested, and no failure
  // is raised.
  while (size > 1460) {
    if (ws.setsockopt(handle_, SOL_SOCKET, option, reinterpret_cast<const char*>(&size), int{sizeof(size)}) !=
        SOCKET_ERROR) {
      return;
    }
    const int error = LastError();
    // These errors concern the option itself, so a smaller size would not help.
    if (error == kIpErrNoProtoOpt || error == kIpErrInvalid) return;
    size /= 2;
  }
}

void TIpDataSocket::SetReceiveBufferSize(int32_t size) {
  TIpSocketUse use(this);
  SetBufferSize(SO_RCVBUF, size);
}

void TIpDataSocket::SetSendBufferSize(int32_t size) {
  TIpSocketUse use(this);
  SetBufferSize(SO_SNDBUF, size);
}

void TIpDataSocket::Connect(const sockaddr_in& address, const std::string& address_text) {
  TIpSocketUse use(this);
  // A partial line or count from an earlier connection must not carry over into the new one.
  assembler_.Reset();
  stats_ = TIpSockStatRec{};
  active_ = false;
  TIpBaseSocket::Connect(address, address_text);
}

void TIpDataSocket::ResetStatistics() {
  TIpSocketUse use(this);
  stats_.BytesRcvd = stats_.BytesSent = stats_.RawBytesRcvd = stats_.RawBytesSent = 0;
  // Keeps the next tick from reporting progress for traffic that was just cleared.
  active_ = false;
}

void TIpDataSocket::RegisterWindow(HWND window) {
  TIpSocketUse use(this);
  terminal_copies_.Register(window);
}

void TIpDataSocket::DeregisterWindow(HWND window) {
  TIpSocketUse use(this);
  terminal_copies_.Deregister(window);
}

void TIpDataSocket::StopKeepingForTerminals(uint32_t period) {
  TIpSocketUse use(this);
  terminal_copies_.StopKeeping(period);
  // If the copies are still full, the read stays waiting and a later call tries again.
  if (!read_waits_for_terminals_ || terminal_copies_.Full() || Gone()) return;
  read_waits_for_terminals_ = false;
  // WinSock posts no further read notice before the next recv: this one stands in for it.
  ::PostMessageW(Owner()->WindowHandle(), kIpMsgSocketNotice, static_cast<WPARAM>(handle_),
                 WSAMAKESELECTREPLY(FD_READ, 0));
}

void TIpDataSocket::HandleConnect() {
  TIpSocketUse use(this);
  TIpBaseSocket::HandleConnect();
  // The status handler called by the base may have closed or released the socket; the early read
  // is then not repeated.
  if (!read_before_connect_ || !connected_ || Gone()) return;
  read_before_connect_ = false;
  // The read notice that came too early, again.
  ::PostMessageW(Owner()->WindowHandle(), kIpMsgSocketNotice, static_cast<WPARAM>(handle_),
                 WSAMAKESELECTREPLY(FD_READ, 0));
}

void TIpDataSocket::HandleClose() {
  TIpSocketUse use(this);
  if (connected_) Close();
}

void TIpDataSocket::Close() {
  TIpSocketUse use(this);
  if (close_started_) return;
  // Set before anything that calls handlers, so a handler that calls Close again returns at once.
  close_started_ = true;
  connected_ = false;
  // Items still queued are dropped, not sent.
  can_write_ = false;
  while (!queue_.empty()) queue_.pop_back();
  // Ends only the sending side: the peer learns that no more data comes, while Drain can still
  // receive.
  if (handle_ != INVALID_SOCKET && !handle_closed_) IpWinSockAccess().shutdown(handle_, SD_SEND);
  // Deliver what is still readable, and the last partial line.
  Drain();
  if (!Gone()) {
    std::string line;
    if (assembler_.TakeAll(line)) DeliverLine(line);
  }
  // Terminals still on their way to this socket find it gone: the owner keeps their bytes.
  if (!Gone() && terminal_copies_.KeepingPeriod() != 0) {
    // Read before TakeKept, as the arguments of a call are evaluated in no fixed order.
    const uint32_t period = terminal_copies_.KeepingPeriod();
    Owner()->KeepForTerminalsOfClosedSocket(handle_, period, terminal_copies_.TakeKept());
  }
  CloseHandleAndReport();
}

void TIpDataSocket::HandleTick(uint32_t elapsed_ms) {
  TIpSocketUse use(this);
  // However much traffic there was, a tick reports progress at most once.
  if (active_) {
    active_ = false;
    Owner()->DoStatus(handle_, TIpStatusType::stProgress, ConnectionRecord(), stats_);
    if (Gone()) return;
  }
  // Stops at the maximum instead of wrapping: 4294967290 plus 10 would become 4 and make a long
  // idle socket look busy.
  idle_count_ = elapsed_ms > UINT32_MAX - idle_count_ ? UINT32_MAX : idle_count_ + elapsed_ms;
  // The limit must be exceeded: with a time-out of 3000 and ticks of 1000, the fourth tick raises
  // the event. A time-out of 0 switches it off.
  if (idle_timeout_ != 0 && idle_count_ > idle_timeout_) HandleIdleTimeout();
}

void TIpDataSocket::HandleIdleTimeout() {
  TIpSocketUse use(this);
  bool reset = false;
  Owner()->DoIdleTimeout(handle_, reset);
  // Unless the handler sets reset, the count stays above the limit and the next tick raises the
  // event again.
  if (!Gone() && reset) idle_count_ = 0;
}

void TIpDataSocket::LogData(uint32_t kind, const void* data, uint32_t length) {
  // Must come first, since Owner() can be null once the socket is released.
  if (Gone()) return;
  TIpDebugLog* log = Owner()->DebugLog();
  if (log && log->Enabled()) {
    log->AddEntry(TIpSockControl::DebugRenderer(), IpDebugSocketId(handle_), kind, data, length);
  }
}
