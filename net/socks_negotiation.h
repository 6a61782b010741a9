// The client side of a SOCKS 4, 4a or 5 handshake. Replies may arrive in pieces: they
// are collected before they are read. A refusal ends the negotiation for good.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/socket_types.h"

// What the negotiation needs of its socket.
class IIpSocksLink {
 public:
  // Queues handshake bytes (raw, not counted as user data).
  virtual void SendSocksBytes(const std::string& bytes) = 0;
  // The server granted the request; `bound` is the address it reported (port and address
  // in network order) or nullptr when it reported none as IPv4.
  virtual void SocksGranted(const sockaddr_in* bound) = 0;
  // The server refused: "SOCKS request refused - <code>".
  virtual void SocksRefused(int code, const std::string& text) = 0;

 protected:
  ~IIpSocksLink() = default;
};

class TIpSocksNegotiation {
 public:
  enum TState : uint8_t {
    ssNone = 0,          // no SOCKS server
    ssToUse = 1,         // connecting to the SOCKS server
    ssRequestSent = 2,   // SOCKS 4 request or SOCKS 5 greeting sent
    ssAuthSent = 3,      // SOCKS 5 user name and password sent
    ssConnectSent = 4,   // SOCKS 5 connect request sent
    ssDone = 5,          // the connection is established
    ssRefused = 6,       // the server refused; nothing more is read as SOCKS or data
  };

  // Longest reply kept while it is incomplete (a SOCKS 5 reply with a domain name).
  static constexpr size_t kMaxReply = 4 + 1 + 255 + 2;

  // Without settings (nullptr) or with an empty Address no SOCKS server is used.
  explicit TIpSocksNegotiation(const TIpSocksServerInfo* server);

  TState State() const { return state_; }
  bool Negotiating() const { return state_ >= ssToUse && state_ <= ssConnectSent; }
  const TIpSocksServerInfo& Server() const { return server_; }

  // The connection to the SOCKS server is up: sends the request or greeting for
  // `destination` (network order).
  void Start(const sockaddr_in& destination, IIpSocksLink& link);
  // Takes the replies from the start of `count` received bytes; the bytes after the
  // last reply move to the start of `data` and their count is returned.
  size_t Receive(uint8_t* data, size_t count, IIpSocksLink& link);

  static std::string RefusalText(int code);

 private:
  // Handles one complete reply at the start of reply_; false while it is incomplete.
  bool TakeReply(IIpSocksLink& link);
  void Refuse(int code, IIpSocksLink& link);
  std::string ConnectRequest5() const;

  TIpSocksServerInfo server_;
  sockaddr_in destination_{};
  TState state_;
  std::string reply_;
};
