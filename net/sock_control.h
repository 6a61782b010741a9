// The socket control component: owns sockets (through its descendants) and turns what
// happens to them into events. WinSock posts its notices to a hidden window, a window
// timer drives progress reports and idle time-outs, and received lines reach OnReadLine
// through a message the component posts to itself.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/events.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/ip_base.h"
#include "net/socket_types.h"
#include "net/terminal_interface.h"
#include "net/winsock_errors.h"

class TIpBaseSocket;
class TIpDataSocket;
class TUtilityWindow;

enum : UINT {
  kIpMsgLookupReply = 4752,
  kIpMsgSocketNotice = 4753,
  kIpMsgFreeSocket = 4755,
  kIpMsgReadLine = 4756,
  kIpMsgSendFailed = 4759,  // wParam the socket, lParam the error of a send that failed
  // Comes after connected notices to terminal windows: they have handled them. wParam the
  // socket, lParam the keeping period that ends (TellTerminalsConnected).
  kIpMsgTerminalsTold = 4761,
};

using TIpAddressReplyEvent = TEvent<TObject*, HANDLE, const in_addr&>;
using TIpErrorEvent = TEvent<TObject*, SOCKET, int, const std::string&>;
using TIpErrorReplyEvent = TEvent<TObject*, HANDLE, int, const std::string&>;
using TIpIdleTimeoutEvent = TEvent<TObject*, SOCKET, bool&>;
using TIpItemSentEvent = TEvent<TObject*, SOCKET, uint32_t, uint32_t>;
using TIpNameReplyEvent = TEvent<TObject*, HANDLE, const std::string&>;
using TIpPortReplyEvent = TEvent<TObject*, HANDLE, int>;
using TIpReadLineEvent = TEvent<TObject*, SOCKET, const std::string&>;
using TIpServiceReplyEvent = TEvent<TObject*, HANDLE, const std::string&>;
using TIpStatusEvent =
    TEvent<TObject*, SOCKET, TIpStatusType, const TIpConnRec&, const TIpSockStatRec&>;

// Milliseconds between two GetTickCount values, across the wrap at 2^32.
uint32_t IpTickElapsed(uint32_t last, uint32_t now);

class TIpSockControl : public TIpBaseComponent {
 public:
  explicit TIpSockControl(TComponent* owner);
  ~TIpSockControl() override;

  TIpDebugLog* DebugLog() const { return debug_log_.get(); }
  TIpEventLog* EventLog() const { return event_log_.get(); }
  TIpDataInits* SockInits() const { return sock_inits_.get(); }
  TIpSockProtocol SockProtocol() const { return sock_protocol_; }
  // Raises EIpActiveError "Cannot set property on an active socket" while a socket exists.
  virtual void SetSockProtocol(TIpSockProtocol value);
  TIpStatusSet StatusEvents{TIpStatusType::stConnect, TIpStatusType::stDisconnect,
                            TIpStatusType::stProgress};
  uint32_t TimerInterval() const { return timer_interval_; }
  // 0 stops the timer. Raises EOutOfResources "Not enough system timers available".
  void SetTimerInterval(uint32_t value);

  TIpAddressReplyEvent OnAddressReply;
  TIpErrorEvent OnError;
  TIpErrorReplyEvent OnErrorReply;
  TIpIdleTimeoutEvent OnIdleTimeout;
  TIpItemSentEvent OnItemSent;
  TIpNameReplyEvent OnNameReply;
  TIpPortReplyEvent OnPortReply;
  TIpReadLineEvent OnReadLine;
  TIpServiceReplyEvent OnServiceReply;
  TIpStatusEvent OnStatus;

  HWND WindowHandle() const;
  int SocketType() const { return socket_type_; }
  const std::string& ProtocolName() const { return protocol_name_; }

  // Operations on a socket named by its handle; "Socket not assigned" for an unknown one.
  // Queue data; the item number, 0 when it went out at once.
  uint32_t PutBlock(SOCKET socket, const void* buffer, uint32_t length, bool close_after_send);
  uint32_t PutString(SOCKET socket, const std::string& text, bool close_after_send);
  void ResetStatistics(SOCKET socket);
  // Lines too long for the receive buffer come in pieces (DoReadLinePiece) and pass the
  // line cap: for the lines of a message. Nothing without such a socket.
  void SetLinePieces(SOCKET socket, bool on);
  void GetStatistics(SOCKET socket, TIpSockStatRec& stats);
  // Terminal coupling (no error for an unknown socket).
  bool RegisterTerminal(SOCKET socket, HWND window);
  void DeregisterTerminal(SOCKET socket, HWND window);
  IIpTelnetTerminal* GetMasterTerminal(SOCKET socket);
  void SetMasterTerminal(SOCKET socket, IIpTelnetTerminal* terminal);
  virtual void AddTerminalWindow(HWND window);
  virtual void RemoveTerminalWindow(HWND window);

  // Address helpers. ParseAddress: "host" or "host:port" (without a port, default_port);
  // a name that cannot be resolved raises "Host not found" (11001).
  void ParseAddress(const std::string& address, sockaddr_in& sock_addr, uint16_t default_port);
  // First address of the host (network order), 0 when unknown.
  uint32_t LookupAddress(const std::string& host_name);
  uint32_t TextToAddress(const std::string& text);
  std::string AddressToText(const in_addr& address);
  uint16_t HostToNetShort(uint16_t value);
  uint16_t NetToHostShort(uint16_t value);
  uint32_t NetToHostLong(uint32_t value);
  // Raises EIpIndexError "Index out of range".
  in_addr GetHostAddress(const hostent* host, int index);
  std::string GetLocalHostName();
  std::string GetWinSockDescription();
  std::string GetWinSockStatus();
  uint16_t GetWinSockVersion();

  // Renders the socket traffic entries of the debug log (the renderer DebugRenderer()
  // names in the log's ring).
  static std::string RenderDebugEntry(const TIpDebugEntry& entry);
  static uint32_t DebugRenderer();
  std::string DebugEntryText(intptr_t socket, uint32_t kind, const void* data,
                             uint32_t length) const override;

  // The hidden window's messages.
  void Dispatch(TMessage& message) override;

 protected:
  friend class TIpBaseSocket;
  friend class TIpDataSocket;

  virtual SOCKET CreateSocket() = 0;
  virtual void FreeSocket(SOCKET socket) = 0;
  virtual bool HasSocket() const { return false; }
  // The socket a failing timer tick is reported for.
  virtual SOCKET TickSocket() const { return INVALID_SOCKET; }

  virtual void DoAddressReply(HANDLE request, const in_addr& address);
  virtual void DoError(SOCKET socket, int error_code, const std::string& error_text);
  virtual void DoErrorReply(HANDLE request, int error_code, const std::string& error_text);
  virtual void DoIdleTimeout(SOCKET socket, bool& reset);
  virtual void DoItemSent(SOCKET socket, uint32_t item, uint32_t remaining);
  virtual void DoNameReply(HANDLE request, const std::string& name);
  virtual void DoPortReply(HANDLE request, int port);
  // Default: delivers the line to OnReadLine later, through message 4756, in order.
  virtual void DoReadLine(SOCKET socket, const std::string& line);
  // The start or a middle part of a line too long for the buffer, while the socket's line
  // pieces are on (SetLinePieces); the line's last part comes to DoReadLine. Default:
  // nothing (only a client that switches pieces on takes them).
  virtual void DoReadLinePiece(SOCKET socket, const std::string& piece);
  virtual void DoServiceReply(HANDLE request, const std::string& service);
  virtual void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                        const TIpSockStatRec& stats);

  virtual void HandleAccept(SOCKET socket);
  virtual void HandleClose(SOCKET socket);
  virtual void HandleConnect(SOCKET socket);
  virtual void HandleOob(SOCKET socket);
  virtual void HandleRead(SOCKET socket);
  virtual void DoTick();
  virtual void CheckIdle(uint32_t elapsed_ms) { (void)elapsed_ms; }
  virtual void HandleWrite(SOCKET socket);
  virtual TIpBaseSocket* SocketByHandle(SOCKET socket, bool raise_if_missing);

  TIpDataSocket* DataSocketByHandle(SOCKET socket, bool raise_if_missing);
  // Drops notices WinSock posted for a socket whose handle is now closed, so that a new
  // socket with the same handle value never sees them.
  void ForgetNotices(SOCKET socket);
  // A pending asynchronous look-up whose reply (message 4752) is awaited.
  void AddLookup(HANDLE request, int kind, std::vector<char> reply_buffer);

  const std::vector<HWND>& TerminalWindows() const { return terminal_windows_; }
  // Posts the connected notice (4754) to the windows. A terminal takes the socket only
  // when it handles the notice: what the socket receives until then is kept for it.
  void TellTerminalsConnected(SOCKET socket, const std::vector<HWND>& windows);
  // A socket that closed while terminals were being told of it leaves their bytes here;
  // a terminal that then tries to register with it gets them.
  void KeepForTerminalsOfClosedSocket(SOCKET socket, uint32_t period, std::string bytes);
  const sockaddr_in& LocalAddress() const { return local_address_; }

 private:
  struct TLookup {
    HANDLE request;
    int kind;
    std::vector<char> buffer;
  };
  struct TPendingLine {
    SOCKET socket;
    std::string line;
  };
  struct TKeptForTerminals {
    SOCKET socket = INVALID_SOCKET;
    uint32_t period = 0;
    std::string bytes;
  };

  void HandleNotice(SOCKET socket, int event, int error);
  void EndKeepingForTerminals(SOCKET socket, uint32_t period);
  void HandleLookupReply(HANDLE request, int error);
  void DeliverPendingLines();
  void PostPendingLines();
  void TimerTick();
  void LogConnection(const char* prefix, const TIpConnRec& connection);

  std::unique_ptr<TUtilityWindow> window_;
  std::unique_ptr<TIpDebugLog> debug_log_;
  std::unique_ptr<TIpEventLog> event_log_;
  std::unique_ptr<TIpDataInits> sock_inits_;
  std::vector<TLookup> lookups_;
  std::vector<HWND> terminal_windows_;
  std::deque<TPendingLine> pending_lines_;
  bool lines_posted_ = false;
  uint32_t last_keeping_period_ = 0;
  TKeptForTerminals kept_of_closed_socket_;
  int notice_depth_ = 0;  // notices being handled (nested pumps nest them)
  uint32_t timer_interval_ = 0;
  uint32_t last_tick_ = 0;
  TIpSockProtocol sock_protocol_ = TIpSockProtocol::spTcp;
  std::string protocol_name_ = "tcp";
  int socket_type_ = SOCK_STREAM;
  sockaddr_in local_address_{};
};
