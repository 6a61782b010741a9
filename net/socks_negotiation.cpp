/*
 * Carries a SOCKS 4 or 5 connect request from the first bytes sent to a granted or refused answer.
 * Start sends the opening bytes; later reads go through Receive, which collects them in reply_ and
 * lets TakeReply consume one whole reply at a time, move state_ on and send the next step through
 * the link. Once the state is ssDone, the bytes left in reply_ are user data and go back to the
 * caller's buffer. Addresses and ports stay in network order throughout.
 */
#include "net/socks_negotiation.h"

#include <algorithm>
#include <cstring>

#include "framework/format.h"

namespace {

std::string AddressBytes(const sockaddr_in& address) {
  return std::string(reinterpret_cast<const char*>(&address.sin_addr), 4);
}
std::string PortBytes(const sockaddr_in& address) {
  return std::string(reinterpret_cast<const char*>(&address.sin_port), 2);
}
// The cast keeps a reply byte of 255 at 255; where char is signed, widening it directly to int
// would give -1.
uint8_t Byte(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

// The bound address of a reply: port at `port_at`, IPv4 address at `address_at`.
sockaddr_in BoundAddress(const std::string& reply, size_t port_at, size_t address_at) {
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  std::memcpy(&bound.sin_port, reply.data() + port_at, 2);
  std::memcpy(&bound.sin_addr, reply.data() + address_at, 4);
  return bound;
}

}  // namespace

TIpSocksNegotiation::TIpSocksNegotiation(const TIpSocksServerInfo* server) {
  if (server) server_.Assign(*server);
  state_ = server_.Address.empty() ? ssNone : ssToUse;
}

std::string TIpSocksNegotiation::RefusalText(int code) {
  return Format("SOCKS request refused - %d", code);
}

void TIpSocksNegotiation::Start(const sockaddr_in& destination, IIpSocksLink& link) {
  destination_ = destination;
  reply_.clear();
  state_ = ssRequestSent;
  if (server_.SocksVersion == TIpSocksVersion::svSocks5) {
    // The explicit length keeps the zero byte in the string. Version 5, two methods offered: 0 (no
    // authentication) and 2 (user name and password).
    link.SendSocksBytes(std::string("\x05\x02\x00\x02", 4));
    return;
  }
  std::string request("\x04\x01", 2);
  request += PortBytes(destination_) + AddressBytes(destination_) + server_.UserCode;
  request.push_back('\0');
  link.SendSocksBytes(request);
}

std::string TIpSocksNegotiation::ConnectRequest5() const {
  return std::string("\x05\x01\x00\x01", 4) + AddressBytes(destination_) + PortBytes(destination_);
}

// The state changes before the link is told, and it ends the loop in Receive, which then returns 0
// for the whole read.
void TIpSocksNegotiation::Refuse(int code, IIpSocksLink& link) {
  state_ = ssRefused;
  reply_.clear();
  link.SocksRefused(code, RefusalText(code));
}

size_t TIpSocksNegotiation::Receive(uint8_t* data, size_t count, IIpSocksLink& link) {
  size_t used = 0;
  while (Negotiating()) {
    const size_t take = std::min(kMaxReply - reply_.size(), count - used);
    reply_.append(reinterpret_cast<const char*>(data) + used, take);
    used += take;
    // After a handled reply the loop runs again even when used equals count, since reply_ may
    // still hold bytes of the next one.
    if (TakeReply(link)) continue;
    if (reply_.size() >= kMaxReply) {
      Refuse(0, link);  // too long to be a reply
      break;
    }
    if (used == count) break;  // the rest of the reply comes with a later read
  }
  if (state_ != ssDone) return 0;
  // What followed the last reply is data: first the bytes collected beyond it (all from
  // this read), then the bytes not collected.
  const size_t collected = reply_.size();
  const size_t rest = count - used;
  // If a read of 300 bytes starts with a 10-byte final reply, 262 are collected and 252 remain
  // after the erase; the other 38 move from offset 262 to 252, and 290 is returned.
  std::memmove(data + collected, data + used, rest);
  std::memcpy(data, reply_.data(), collected);
  reply_.clear();
  return collected + rest;
}

bool TIpSocksNegotiation::TakeReply(IIpSocksLink& link) {
  const size_t have = reply_.size();
  if (server_.SocksVersion != TIpSocksVersion::svSocks5) {
    // A refusal is reported from the second byte alone, without waiting for all 8.
    if (have >= 2 && Byte(reply_, 1) != 90) {
      Refuse(Byte(reply_, 1), link);
      return true;
    }
    if (have < 8) return false;
    const sockaddr_in bound = BoundAddress(reply_, 2, 4);
    reply_.erase(0, 8);
    state_ = ssDone;
    link.SocksGranted(&bound);
    return true;
  }
  switch (state_) {
    case ssRequestSent: {
      if (have < 2) return false;
      const uint8_t method = Byte(reply_, 1);
      reply_.erase(0, 2);
      if (method == 0) {
        state_ = ssConnectSent;
        link.SendSocksBytes(ConnectRequest5());
      } else if (method == 2) {
        // Each length goes into a single byte, so longer values are cut to 255.
        const std::string user = server_.UserCode.substr(0, 255);
        const std::string password = server_.Password.substr(0, 255);
        std::string auth(1, '\x01');
        auth.push_back(static_cast<char>(user.size()));
        auth += user;
        auth.push_back(static_cast<char>(password.size()));
        auth += password;
        state_ = ssAuthSent;
        link.SendSocksBytes(auth);
      } else {
        Refuse(method, link);  // 255 "no acceptable method", or a method never offered
      }
      return true;
    }
    case ssAuthSent: {
      if (have < 2) return false;
      const uint8_t status = Byte(reply_, 1);
      reply_.erase(0, 2);
      if (status != 0) {
        Refuse(status, link);
      } else {
        state_ = ssConnectSent;
        link.SendSocksBytes(ConnectRequest5());
      }
      return true;
    }
    case ssConnectSent: {
      if (have < 2) return false;
      if (Byte(reply_, 1) != 0) {
        Refuse(Byte(reply_, 1), link);
        return true;
      }
      if (have < 5) return false;
      size_t length = 10;  // IPv4
      const uint8_t type = Byte(reply_, 3);
      // A domain name has its length in byte 4, hence the wait for 5 bytes above: a name of 11
      // gives 4 + 1 + 11 + 2 = 18.
      if (type == 3) length = 4 + 1 + Byte(reply_, 4) + 2;
      if (type == 4) length = 4 + 16 + 2;
      if (have < length) return false;
      const sockaddr_in bound = BoundAddress(reply_, length - 2, 4);
      const bool ipv4 = type == 1;
      reply_.erase(0, length);
      state_ = ssDone;
      // Other address types are consumed whole but reported as nullptr, because sockaddr_in has no
      // room for them.
      link.SocksGranted(ipv4 ? &bound : nullptr);
      return true;
    }
    default:
      return false;
  }
}
