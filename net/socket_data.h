// The data socket: line assembly over a 64 KiB receive buffer, a send queue whose
// items can close the socket once sent, byte statistics, an idle counter, copies of
// received bytes for terminal windows, and the optional Telnet and SOCKS layers.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/socket_base.h"
#include "net/socket_line_assembler.h"
#include "net/telnet_filter.h"
#include "net/telnet_negotiation.h"
#include "net/terminal_copies.h"
#include "net/terminal_interface.h"

class TStream;

class TIpDataSocket : public TIpBaseSocket, private IIpTelnetHandler, private IIpSocksLink {
 public:
  // Bytes Close reads from a peer that keeps sending before it gives up draining.
  static constexpr uint32_t kMaxDrainBytes = 1u << 20;
  // Reads one read notice makes while each recv fills the receive buffer.
  static constexpr int kMaxReadsPerNotice = 8;

  // handle INVALID_SOCKET creates a socket, another value adopts it.
  TIpDataSocket(TIpSockControl* owner, SOCKET handle, const sockaddr_in& local_address,
                const TIpDataInits* inits, const TIpSocksServerInfo* socks_server);
  ~TIpDataSocket() override;

  void SendSocksRequest() override;
  void SelectEvents() override;
  void HandleClose() override;
  void HandleConnect() override;
  void HandleRead() override;
  void HandleTick(uint32_t elapsed_ms) override;
  void HandleWrite() override;
  void Close() override;
  void Connect(const sockaddr_in& address, const std::string& address_text) override;

  virtual void HandleIdleTimeout();
  // Queues a block (or a stream to be sent in chunks); the item number, 0 when it went
  // out at once. Raw blocks are not Telnet-escaped; internal ones are not counted.
  virtual uint32_t QueueBlock(const void* buffer, uint32_t length, TStream* stream,
                              bool close_after_send, bool internal, bool raw);
  void HandleTelnetSubOption(const std::string& payload) override;
  bool HandleTelnetCommand(uint8_t command, uint8_t option) override;

  uint32_t PutBlock(const void* buffer, uint32_t length, bool close_after_send);
  uint32_t PutString(const std::string& text, bool close_after_send);
  // A registered window gets a copy of every receipt (and what was kept for it, below).
  void RegisterWindow(HWND window);
  void DeregisterWindow(HWND window);
  // While terminal windows are being told of the connection: receipts are kept for those
  // that register meanwhile (see TIpTerminalCopies).
  void KeepForTerminals(uint32_t period) {
    TIpSocketLock hold(*this);
    terminal_copies_.StartKeeping(period);
  }
  // Ends the period; reading that waited for its end goes on.
  void StopKeepingForTerminals(uint32_t period);
  IIpTelnetTerminal* GetMasterTerminal() const {
    TIpSocketLock hold(*this);
    return master_terminal_;
  }
  void SetMasterTerminal(IIpTelnetTerminal* terminal) {
    TIpSocketLock hold(*this);
    master_terminal_ = terminal;
  }
  void ResetStatistics();
  TIpSockStatRec Statistics() const override {
    TIpSocketLock hold(*this);
    return stats_;
  }
  void SetIdleTimeout(uint32_t ms) {
    TIpSocketLock hold(*this);
    idle_timeout_ = ms;
  }
  // Long lines in pieces, without the line cap (see TIpLineAssembler::TSettings).
  void SetLinePieces(bool on) {
    TIpSocketLock hold(*this);
    assembler_.Settings.LinePieces = on;
  }
  uint32_t IdleTimeout() const {
    TIpSocketLock hold(*this);
    return idle_timeout_;
  }
  uint32_t IdleCount() const {
    TIpSocketLock hold(*this);
    return idle_count_;
  }
  void SetReceiveBufferSize(int32_t size);
  void SetSendBufferSize(int32_t size);

  // Telnet: the option sets, commands and the window size (NAWS).
  TIpTelnetOptionSets& TelnetOptions() { return telnet_options_; }
  void SendTelnetCommand(uint8_t command, uint8_t option);
  void SendWindowSize();

  TIpReceiveMode ReceiveMode = TIpReceiveMode::rmLine;
  TStream* ReceiveStream = nullptr;  // target of rmStream, not owned
  TIpLogOptionSet LogOptions;
  size_t QueuedItems() const {
    TIpSocketLock hold(*this);
    return queue_.size();
  }
  // The error of a send that failed for good (the connection is broken), else 0.
  int SendError() const {
    TIpSocketLock hold(*this);
    return send_error_;
  }

 private:
  struct TSendItem {
    uint32_t number = 0;
    bool close_after_send = false;
    bool internal = false;
    TStream* stream = nullptr;  // not owned
    std::string buffer;
    size_t sent = 0;
    uint32_t user_count = 0;
    bool escaped = false;
  };

  // Reads once; the number of user bytes added to the buffer.
  uint32_t ReadSocket(bool closing);
  // Filters received bytes in place (SOCKS, Telnet, high bit, echo, discard).
  uint32_t FilterReceived(uint8_t* data, uint32_t count);
  // One step of assembly; true when a line was delivered.
  bool ProcessReceived();
  // While closing: reads and delivers until nothing more comes (at most kMaxDrainBytes).
  void Drain();
  // A piece is the start or a middle part of a line (LinePieces).
  void DeliverLine(const std::string& line, bool piece = false);

  void LoadChunk(TSendItem& item);
  // Sends what it can of the item; true when it is complete.
  bool SendItem(TSendItem& item);
  bool SendNext();
  // Nothing goes out any more; the error is reported, and the socket closed, from the
  // control's window (kIpMsgSendFailed): a send may be made by a reply's handler or a
  // destructor, which must not see the connection's end as an exception.
  void SendFailed(int error);
  void FinishItem(std::unique_ptr<TSendItem> item);
  void CloseAfterSend();
  void SetBufferSize(int option, int32_t size);
  void LogData(uint32_t kind, const void* data, uint32_t length);

  // IIpTelnetHandler / IIpSocksLink
  bool TelnetRemoteBinary() const override;
  void SendSocksBytes(const std::string& bytes) override;
  void SocksGranted(const sockaddr_in* bound) override;
  void SocksRefused(int code, const std::string& text) override;

  uint32_t fixed_line_length_ = 80;
  uint32_t idle_count_ = 0;
  uint32_t idle_timeout_ = 0;
  IIpTelnetTerminal* master_terminal_ = nullptr;
  TIpLineAssembler assembler_;
  std::string line_buffer_;
  int delivering_ = 0;  // DoReadLine calls on the stack
  bool last_read_filled_ = false;  // the last recv filled all the room it was given
  std::deque<std::unique_ptr<TSendItem>> queue_;
  TIpSockStatRec stats_;
  bool active_ = false;
  TIpTelnetFilter telnet_filter_;
  TIpTerminalCopies terminal_copies_;
  bool read_before_connect_ = false;  // a read notice came before the connect notice
  bool read_waits_for_terminals_ = false;  // a read notice was left while the copies were full
  uint32_t last_item_number_ = 0;
  bool can_write_ = false;
  int send_error_ = 0;
  TIpTelnetOptionSets telnet_options_;
};
