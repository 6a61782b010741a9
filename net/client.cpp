/*
 * Manages the single data socket of a client, from connecting through status reports to release.
 * ConnectSocket lets go of an unconnected old socket, creates a new one and starts it; Disconnect
 * closes and frees the current one. Handlers may run during these calls and change socket_, so the
 * member is cleared before Release and checked again after Close. Connection changes go to the
 * base class first, then to the terminal windows.
 */
#include "net/client.h"

#include "net/socket_data.h"

TIpCustomClient::TIpCustomClient(TComponent* owner)
    : TIpSockControl(owner), socks_server_(std::make_unique<TIpSocksServerInfo>()) {}

TIpCustomClient::~TIpCustomClient() {
  socks_server_.reset();
  // Freed without Close: no status is reported, the socket's destructor closes the handle.
  if (TIpDataSocket* socket = std::exchange(socket_, nullptr)) socket->Release(true);
}

// The connected check and the address parsing come first, so an exception from either leaves the
// present socket in place.
SOCKET TIpCustomClient::ConnectSocket(const std::string& address) {
  if (socket_ && socket_->Connected()) throw EIpWinSockError("Socket is already connected");
  sockaddr_in target{};
  ParseAddress(address, target, DefaultPort);
  // A socket whose connect failed or is under way cannot connect again: it goes quietly.
  if (TIpDataSocket* old = std::exchange(socket_, nullptr)) old->Release();
  CreateSocket();
  // The local pointer keeps the rest of the call on the socket made here, even if a handler
  // replaces socket_ during Connect.
  TIpDataSocket* socket = socket_;
  TIpSocketUse use(socket);
  socket->Connect(target, address);
  return socket->Handle();
}

SOCKET TIpCustomClient::Connect(const std::string& address) { return ConnectSocket(address); }

void TIpCustomClient::Disconnect() {
  if (socket_) CloseSocketHandle(socket_->Handle());
}

bool TIpCustomClient::GetConnected() const { return socket_ && socket_->Connected(); }

SOCKET TIpCustomClient::GetHandle() const { return socket_ ? socket_->Handle() : INVALID_SOCKET; }

std::string TIpCustomClient::GetConnectAddress() const {
  if (!socket_) throw EIpNoSocketError("Socket not assigned");
  return socket_->ConnectAddress();
}

void TIpCustomClient::SetSocketIdleTimeout(uint32_t ms) {
  if (!socket_) throw EIpNoSocketError("Socket not assigned");
  socket_->SetIdleTimeout(ms);
}

SOCKET TIpCustomClient::CreateSocket() {
  socket_ = new TIpDataSocket(this, INVALID_SOCKET, LocalAddress(), SockInits(), socks_server_.get());
  return socket_->Handle();
}

void TIpCustomClient::FreeSocket(SOCKET socket) {
  // Called for its exception: once it returns, socket_ is known to be set and to own this handle.
  SocketByHandle(socket, true);
  TIpDataSocket* freed = std::exchange(socket_, nullptr);
  freed->Release();
}

void TIpCustomClient::CloseSocketHandle(SOCKET socket) {
  TIpBaseSocket* found = SocketByHandle(socket, false);
  if (!found) return;
  TIpSocketUse use(found);
  found->Close();
  // A handler of the close may have freed it already.
  if (socket_ == found) FreeSocket(socket);
}

TIpBaseSocket* TIpCustomClient::SocketByHandle(SOCKET socket, bool raise_if_missing) {
  if (socket_ && socket_->Handle() == socket) return socket_;
  if (raise_if_missing) throw EIpNoSocketError("Socket not assigned");
  return nullptr;
}

void TIpCustomClient::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                               const TIpSockStatRec& stats) {
  TIpSockControl::DoStatus(socket, event, connection, stats);
  if (event == TIpStatusType::stConnect) {
    TellTerminalsConnected(socket, TerminalWindows());
  } else if (event == TIpStatusType::stDisconnect) {
    // Posted rather than sent, so the report does not wait for a window to handle it.
    for (HWND window : TerminalWindows()) {
      ::PostMessageW(window, kIpMsgConnectionStatus, static_cast<WPARAM>(socket), kIpStatusDisconnected);
    }
  }
}

void TIpCustomClient::AddTerminalWindow(HWND window) {
  // A window added late has missed the stConnect report, so it is told at once.
  if (GetConnected()) TellTerminalsConnected(GetHandle(), {window});
  TIpSockControl::AddTerminalWindow(window);
}

void TIpCustomClient::CheckIdle(uint32_t elapsed_ms) {
  if (socket_) socket_->HandleTick(elapsed_ms);
}
