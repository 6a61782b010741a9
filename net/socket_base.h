// A socket object wraps one WinSock socket for its owner, a socket control component:
// it creates or adopts the socket, applies options, binds, connects (directly or
// through a SOCKS server) and turns WinSock notices into calls on its owner.
//
// Lifetime: callbacks into the owner may free the socket (a handler that disconnects).
// Every entry from outside holds a TIpSocketUse; Release frees the object at once when
// none is on the stack, else when the last one ends. Loops stop once Gone().
//
// Threads: the process has threads of its own (the HTML engine's helpers), so every
// public operation holds the socket's lock, a critical section (TIpSocketUse, or
// TIpSocketLock for the plain accessors). All socket work itself runs on the GUI thread.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/classes.h"
#include "net/ip_base.h"
#include "net/socket_types.h"
#include "net/socks_negotiation.h"

class TIpSockControl;
class TIpBaseSocket;

// Holds the socket's lock while it is on the stack.
class TIpSocketLock {
 public:
  explicit TIpSocketLock(const TIpBaseSocket& socket);
  ~TIpSocketLock();
  TIpSocketLock(const TIpSocketLock&) = delete;
  TIpSocketLock& operator=(const TIpSocketLock&) = delete;

 private:
  const TIpBaseSocket& socket_;
};

// Keeps a socket object alive, and holds its lock, while it is on the stack.
class TIpSocketUse {
 public:
  explicit TIpSocketUse(TIpBaseSocket* socket);
  ~TIpSocketUse();
  TIpSocketUse(const TIpSocketUse&) = delete;
  TIpSocketUse& operator=(const TIpSocketUse&) = delete;

 private:
  TIpBaseSocket* socket_;
};

class TIpBaseSocket : public TObject {
 public:
  ~TIpBaseSocket() override;

  // Notice operations, called by the owner.
  virtual void SendSocksRequest() {}
  virtual void SelectEvents();
  virtual void HandleAccept() {}
  virtual void HandleClose();
  virtual void HandleConnect();
  virtual void HandleOob() {}
  virtual void HandleRead() {}
  virtual void HandleTick(uint32_t elapsed_ms) { (void)elapsed_ms; }
  virtual void HandleWrite() {}
  // Closes the socket and reports stDisconnect; a second call does nothing.
  virtual void Close();
  // Starts connecting (completion arrives as FD_CONNECT). Raises EIpWinSockError.
  virtual void Connect(const sockaddr_in& address, const std::string& address_text);

  bool Connected() const { return connected_; }
  SOCKET Handle() const { return handle_; }
  std::string ConnectAddress() const {
    TIpSocketLock hold(*this);
    return connect_address_;
  }
  const sockaddr_in& LocalAddr() const { return local_addr_; }
  const sockaddr_in& RemoteAddr() const { return remote_addr_; }
  int SocketType() const { return socket_type_; }
  uint8_t SocksState() const { return socks_.State(); }
  const TIpSocksServerInfo& SocksServer() const { return socks_.Server(); }
  TIpSockControl* Owner() const { return owner_; }
  // The connection record passed with status events.
  TIpConnRec ConnectionRecord() const;
  virtual TIpSockStatRec Statistics() const { return {}; }
  // Close has run (the handle is closed).
  bool Closed() const { return close_started_; }

  // The socket's lock; TryLock fails while another thread holds it.
  void Lock() const { lock_.Enter(); }
  bool TryLock() const { return lock_.TryEnter(); }
  void Unlock() const { lock_.Leave(); }

  // The owner lets go of the socket: it is freed now, or when the last TIpSocketUse on
  // the stack ends. Until then only a Close under way still reports its stDisconnect,
  // and not even that when the owner itself is being destroyed.
  void Release(bool owner_destroyed = false);
  // Released: loops stop here and deliver nothing more.
  bool Gone() const { return release_pending_ || owner_ == nullptr; }

  // Tests: freed socket objects are overwritten and never reused, so that a use after
  // free meets the poison and stops the program.
  static void SetPoisonFreed(bool on);
  static void* operator new(size_t size);
  static void operator delete(void* memory, size_t size);

 protected:
  TIpBaseSocket(TIpSockControl* owner, const TIpSocksServerInfo* socks_server);
  // Creates (handle INVALID_SOCKET) or adopts the socket; called by the most derived
  // constructor, so that SelectEvents reaches its override.
  void Open(SOCKET handle, const sockaddr_in& local_address, const TIpBaseInits* inits);
  void ApplySocketOptions(TIpSockOptionSet options);
  // The base part of Close: closes the handle once and reports stDisconnect.
  void CloseHandleAndReport();
  int LastError();

  bool connected_ = false;
  SOCKET handle_ = INVALID_SOCKET;
  std::string connect_address_;
  bool discard_received_ = false;
  bool echo_received_ = false;
  bool echo_sent_ = false;
  bool strip_high_bit_ = false;
  bool telnet_ = false;
  sockaddr_in local_addr_{};
  sockaddr_in remote_addr_{};
  TIpSocksNegotiation socks_;
  int socket_type_ = SOCK_STREAM;
  bool close_started_ = false;
  bool handle_closed_ = false;

 private:
  friend class TIpSocketUse;
  friend class TIpSocketLock;
  void CheckAlive() const;

  mutable TIpCriticalSection lock_;
  TIpSockControl* owner_;
  uint32_t magic_;
  int uses_ = 0;
  bool release_pending_ = false;
};
