// The client component: a socket control that holds at most one data socket and
// connects it to an address given as text ("host" or "host:port"). Base of the POP3,
// SMTP, NNTP and TIME clients; TIpClient publishes it unchanged.
#pragma once

#include <memory>
#include <string>

#include "net/sock_control.h"

class TIpDataSocket;

class TIpCustomClient : public TIpSockControl {
 public:
  explicit TIpCustomClient(TComponent* owner);
  ~TIpCustomClient() override;

  uint16_t DefaultPort = 0;
  TIpSocksServerInfo* SocksServer() const { return socks_server_.get(); }

  // Starts connecting; returns the socket handle. Raises EIpWinSockError ("Socket is
  // already connected", "Destination address required", "Host not found", ...).
  SOCKET Connect(const std::string& address);
  // Closes the socket (stDisconnect reported) and frees it; nothing without a socket.
  void Disconnect();
  bool GetConnected() const;
  // INVALID_SOCKET without a socket.
  SOCKET GetHandle() const;
  // Raises "Socket not assigned" without a socket.
  std::string GetConnectAddress() const;
  void SetSocketIdleTimeout(uint32_t ms);
  // The data socket, nullptr without one.
  TIpDataSocket* Socket() const { return socket_; }
  // Whether a report of this handle is from the client's socket. A socket let go while it
  // closed (a reply it delivered on the way made the client connect anew) reports its
  // disconnect after the new socket took its place.
  bool IsCurrentSocket(SOCKET socket) const { return socket_ != nullptr && socket == GetHandle(); }

  void AddTerminalWindow(HWND window) override;

 protected:
  SOCKET CreateSocket() override;
  void FreeSocket(SOCKET socket) override;
  bool HasSocket() const override { return socket_ != nullptr; }
  SOCKET TickSocket() const override { return GetHandle(); }
  void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                const TIpSockStatRec& stats) override;
  void CheckIdle(uint32_t elapsed_ms) override;
  TIpBaseSocket* SocketByHandle(SOCKET socket, bool raise_if_missing) override;
  virtual void CloseSocketHandle(SOCKET socket);
  virtual SOCKET ConnectSocket(const std::string& address);

 private:
  std::unique_ptr<TIpSocksServerInfo> socks_server_;
  TIpDataSocket* socket_ = nullptr;  // owned; freed through Release
};

class TIpClient : public TIpCustomClient {
 public:
  using TIpCustomClient::TIpCustomClient;
};
