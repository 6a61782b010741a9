/*
 * Carries one WinSock socket from creation or adoption to the disconnect report, and guards the
 * object against being freed while its own methods still run. Open fills in the handle and asks
 * for notices, Connect starts the connection, and HandleConnect finishes it by reporting to the
 * owner or starting the SOCKS request. The close path shuts the handle once and reports last.
 * Release and TIpSocketUse share uses_ and release_pending_ to decide when the memory goes, so
 * code that has called into the owner must check Gone() or owner_ before using the owner again.
 */
#include "net/socket_base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/sock_control.h"
#include "net/winsock_access.h"

namespace {

constexpr uint32_t kAliveMagic = 0x50534F4B;  // "PSOK"
// Written by the destructor, so a later CheckAlive fails even when the memory is not poisoned, as
// long as nothing has overwritten it.
constexpr uint32_t kDeadMagic = 0xDEADDEAD;
bool g_poison_freed = false;

sockaddr_in AnyAddress() {
  sockaddr_in any{};
  any.sin_family = AF_INET;
  return any;
}

// A port alone makes an address specific: port 8080 with address 0 is bound, while port 0 with
// address 0 skips bind and leaves the choice to the system. The family must be AF_INET too, so a
// fully zeroed structure does not count as "any".
bool IsAnyAddress(const sockaddr_in& a) {
  return a.sin_family == AF_INET && a.sin_port == 0 && a.sin_addr.s_addr == 0;
}

}  // namespace

TIpSocketLock::TIpSocketLock(const TIpBaseSocket& socket) : socket_(socket) {
  // Checked before Lock, because a freed object's critical section must not be entered.
  socket_.CheckAlive();
  socket_.Lock();
}

TIpSocketLock::~TIpSocketLock() { socket_.Unlock(); }

TIpSocketUse::TIpSocketUse(TIpBaseSocket* socket) : socket_(socket) {
  if (!socket_) return;
  socket_->CheckAlive();
  socket_->Lock();
  ++socket_->uses_;
}

TIpSocketUse::~TIpSocketUse() {
  if (!socket_) return;
  // Decided while the lock is still held. With two nested uses the inner one takes uses_ from 2 to
  // 1 and frees nothing; the outer one reaches 0 and frees the object if Release came in between.
  const bool free = --socket_->uses_ == 0 && socket_->release_pending_;
  // The lock is a member of the socket, so it has to be left before the object is deleted.
  socket_->Unlock();
  if (free) delete socket_;
}

TIpBaseSocket::TIpBaseSocket(TIpSockControl* owner, const TIpSocksServerInfo* socks_server)
    : socks_(socks_server), owner_(owner), magic_(kAliveMagic) {}

TIpBaseSocket::~TIpBaseSocket() {
  if (handle_ != INVALID_SOCKET && !handle_closed_) {
    handle_closed_ = true;
    try {
      IpWinSockAccess().closesocket(handle_);
    } catch (const Exception&) {
      // The library is gone; so is the socket.
    }
    // Skipped after Release(true), which has cleared owner_ because the owner is being destroyed.
    if (owner_) owner_->ForgetNotices(handle_);
  }
  magic_ = kDeadMagic;
}

void TIpBaseSocket::CheckAlive() const {
  if (magic_ == kAliveMagic) return;
  std::fputs("socket object used after it was freed\n", stderr);
  std::abort();
}

void TIpBaseSocket::SetPoisonFreed(bool on) { g_poison_freed = on; }

void* TIpBaseSocket::operator new(size_t size) { return ::operator new(size); }

void TIpBaseSocket::operator delete(void* memory, size_t size) {
  if (!g_poison_freed) {
    ::operator delete(memory);
    return;
  }
  // Kept for good, so the poison stays where the object was.
  static std::vector<void*>* quarantine = new std::vector<void*>();
  // The magic number is overwritten too and reads 0xDDDDDDDD, which CheckAlive rejects. The
  // destructor is virtual, so size is that of the most derived object and its whole memory is
  // covered.
  std::memset(memory, 0xDD, size);
  quarantine->push_back(memory);
}

void TIpBaseSocket::Release(bool owner_destroyed) {
  if (owner_destroyed) owner_ = nullptr;
  // A handler that releases the socket from within HandleConnect finds uses_ at 1 or more, so the
  // object outlives the call and its last TIpSocketUse deletes it.
  if (uses_ == 0) {
    delete this;
  } else {
    release_pending_ = true;
  }
}

// Has to be read straight after the failing call, since a later WinSock call may replace the
// value.
int TIpBaseSocket::LastError() { return IpWinSockAccess().WSAGetLastError(); }

void TIpBaseSocket::Open(SOCKET handle, const sockaddr_in& local_address, const TIpBaseInits* inits) {
  TIpWinSockAccess& ws = IpWinSockAccess();
  if (handle == INVALID_SOCKET) {
    socket_type_ = owner_->SocketType();
    const SOCKET created = ws.socket(AF_INET, socket_type_, 0);
    if (created == INVALID_SOCKET) throw EIpWinSockError(LastError(), "Socket");
    // Stored before the steps that can throw: if Open throws out of a derived constructor, this
    // class's destructor still runs and closes the handle.
    handle_ = created;
    SelectEvents();
    if (inits) ApplySocketOptions(inits->SocketOptions);
    if (!IsAnyAddress(local_address)) {
      local_addr_ = local_address;
      if (ws.bind(handle_, reinterpret_cast<const sockaddr*>(&local_addr_), int{sizeof(local_addr_)}) ==
          SOCKET_ERROR) {
        throw EIpWinSockError(LastError(), "Bind");
      }
    } else {
      local_addr_ = AnyAddress();
    }
    return;
  }
  handle_ = handle;
  int type = 0;
  int size = sizeof(type);
  if (ws.getsockopt(handle_, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == SOCKET_ERROR) {
    throw EIpWinSockError(LastError(), "GetSockOpt");
  }
  // Must be known before ApplySocketOptions, which picks the options by socket type.
  socket_type_ = type;
  SelectEvents();
  if (inits) ApplySocketOptions(inits->SocketOptions);
  int length = sizeof(local_addr_);
  ws.getsockname(handle_, reinterpret_cast<sockaddr*>(&local_addr_), &length);
  length = sizeof(remote_addr_);
  ws.getpeername(handle_, reinterpret_cast<sockaddr*>(&remote_addr_), &length);
}

// WSAAsyncSelect also makes the socket non-blocking, and it replaces any earlier selection, such
// as the one an accepted socket inherits from its listener.
void TIpBaseSocket::SelectEvents() {
  if (IpWinSockAccess().WSAAsyncSelect(handle_, owner_->WindowHandle(), kIpMsgSocketNotice,
                                       FD_CONNECT | FD_CLOSE) == SOCKET_ERROR) {
    throw EIpWinSockError(LastError(), "WsaAsyncSelect");
  }
}

void TIpBaseSocket::ApplySocketOptions(TIpSockOptionSet options) {
  TIpWinSockAccess& ws = IpWinSockAccess();
  // Writes options that are off as well, so the socket ends up matching the set whatever it had
  // before.
  auto set = [&](int level, int name, TIpSockOptions option) {
    const BOOL value = options.Contains(option) ? -1 : 0;  // all bits set for on
    if (ws.setsockopt(handle_, level, name, reinterpret_cast<const char*>(&value), int{sizeof(value)}) ==
        SOCKET_ERROR) {
      throw EIpWinSockError(LastError(), "SetSockOpt");
    }
  };
  // The type decides which options are tried, as one that does not fit the socket would fail and
  // throw.
  if (socket_type_ == SOCK_DGRAM) set(SOL_SOCKET, SO_BROADCAST, TIpSockOptions::soBroadcast);
  if (socket_type_ == SOCK_STREAM) {
    set(IPPROTO_TCP, TCP_NODELAY, TIpSockOptions::soNoDelay);
    set(SOL_SOCKET, SO_KEEPALIVE, TIpSockOptions::soKeepAlive);
  }
  set(SOL_SOCKET, SO_DEBUG, TIpSockOptions::soDebug);
  set(SOL_SOCKET, SO_DONTROUTE, TIpSockOptions::soDontRoute);
  set(SOL_SOCKET, SO_REUSEADDR, TIpSockOptions::soReuseAddr);
  // These five are not WinSock options; they are only remembered in the object.
  discard_received_ = options.Contains(TIpSockOptions::soDiscardReceived);
  echo_received_ = options.Contains(TIpSockOptions::soEchoReceived);
  echo_sent_ = options.Contains(TIpSockOptions::soEchoSent);
  strip_high_bit_ = options.Contains(TIpSockOptions::soStripHighBit);
  telnet_ = options.Contains(TIpSockOptions::soTelnet);
}

TIpConnRec TIpBaseSocket::ConnectionRecord() const {
  TIpWinSockAccess& ws = IpWinSockAccess();
  TIpConnRec rec;
  rec.RemoteAddr = remote_addr_.sin_addr;
  // Ports are converted to host order, addresses stay in network order: port 80 is held as 0x5000
  // on a little-endian machine and comes out as 80.
  rec.RemotePort = ws.ntohs(remote_addr_.sin_port);
  rec.LocalAddr = local_addr_.sin_addr;
  rec.LocalPort = ws.ntohs(local_addr_.sin_port);
  return rec;
}

void TIpBaseSocket::Connect(const sockaddr_in& address, const std::string& address_text) {
  TIpSocketUse use(this);
  TIpWinSockAccess& ws = IpWinSockAccess();
  connect_address_ = address_text;
  remote_addr_ = address;
  // With a SOCKS server only target changes; remote_addr_ keeps the real destination, which is
  // what status events show.
  sockaddr_in target = address;
  const char* api = "Connect";
  if (socks_.State() != TIpSocksNegotiation::ssNone) {
    api = "SocksConnect";
    target = sockaddr_in{};
    target.sin_family = AF_INET;
    target.sin_port = ws.htons(socks_.Server().Port);
    target.sin_addr.s_addr = ws.inet_addr(socks_.Server().Address.c_str());
    if (target.sin_addr.s_addr == INADDR_NONE) {
      target.sin_addr.s_addr = owner_->LookupAddress(socks_.Server().Address);
      // Unknown names must not become 0.0.0.0, which reaches the local machine.
      if (target.sin_addr.s_addr == 0) throw EIpWinSockError(kIpErrHostNotFound, "GetHostByName");
    }
  }
  if (target.sin_addr.s_addr == 0) throw EIpWinSockError(kIpErrAddrNotAvail, api);
  if (ws.connect(handle_, reinterpret_cast<const sockaddr*>(&target), int{sizeof(target)}) == SOCKET_ERROR) {
    const int error = LastError();
    // On a non-blocking socket "would block" is the normal answer: the attempt is under way and
    // its outcome comes as a notice.
    if (error != kIpErrWouldBlock) throw EIpWinSockError(error, api);
  }
}

void TIpBaseSocket::HandleConnect() {
  TIpSocketUse use(this);
  // The system may have chosen the local address and port only while connecting, so they are read
  // again before the status report.
  int length = sizeof(local_addr_);
  IpWinSockAccess().getsockname(handle_, reinterpret_cast<sockaddr*>(&local_addr_), &length);
  connected_ = true;
  // stConnect is held back here when a SOCKS server is to be used, since only the link to that
  // server stands so far.
  if (socks_.State() == TIpSocksNegotiation::ssToUse) {
    SendSocksRequest();
  } else if (!Gone()) {
    owner_->DoStatus(handle_, TIpStatusType::stConnect, ConnectionRecord(), Statistics());
  }
}

// Leaves the handle open; closing it is up to Close or an override.
void TIpBaseSocket::HandleClose() { connected_ = false; }

void TIpBaseSocket::Close() {
  TIpSocketUse use(this);
  if (close_started_) return;
  close_started_ = true;
  connected_ = false;
  CloseHandleAndReport();
}

void TIpBaseSocket::CloseHandleAndReport() {
  if (handle_ != INVALID_SOCKET && !handle_closed_) {
    // Set before the calls below, so neither a nested close nor the destructor closes the handle
    // again. handle_ keeps its value, because the status event still names the socket by it.
    handle_closed_ = true;
    IpWinSockAccess().closesocket(handle_);
    if (owner_) owner_->ForgetNotices(handle_);
  }
  if (owner_) owner_->DoStatus(handle_, TIpStatusType::stDisconnect, ConnectionRecord(), Statistics());
}
