// Settings and records shared by the sockets, the socket components and their users.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

#include "framework/classes.h"
#include "framework/enum_set.h"
#include "net/ip_base.h"

enum class TIpSockOptions {
  soBroadcast, soDebug, soDiscardReceived, soDontRoute, soEchoReceived, soEchoSent,
  soKeepAlive, soNoDelay, soReuseAddr, soStripHighBit, soTelnet,
};
using TIpSockOptionSet = TEnumSet<TIpSockOptions>;

enum class TIpLogOptions { loHighData, loLowData, loTelnet };
using TIpLogOptionSet = TEnumSet<TIpLogOptions>;

enum class TIpReceiveMode { rmLine, rmStream, rmAny };

enum class TIpSocksVersion { svSocks4, svSocks4a, svSocks5 };

enum class TIpStatusType { stConnect, stDisconnect, stProgress };
using TIpStatusSet = TEnumSet<TIpStatusType>;

enum class TIpSockProtocol { spTcp, spUdp };

// The SOCKS server a socket connects through; an empty Address means none.
class TIpSocksServerInfo : public TIpBasePersistent {
 public:
  TIpSocksServerInfo() = default;
  void Assign(const TPersistent& source) override;

  std::string Address;
  std::string Password;
  uint16_t Port = 1080;
  TIpSocksVersion SocksVersion = TIpSocksVersion::svSocks4;
  std::string UserCode;
};

class TIpBaseInits : public TPersistent {
 public:
  void Assign(const TPersistent& source) override;
  TIpSockOptionSet SocketOptions;
};

// The data-socket settings every client component carries.
class TIpDataInits : public TIpBaseInits {
 public:
  void Assign(const TPersistent& source) override;

  uint32_t FixedLineLength = 80;
  uint32_t IdleTimeout = 0;  // ms, 0 = off
  char LineTermChar = '\n';
  TIpLineTerminator LineTerminator = TIpLineTerminator::ltCRLF;
  TIpLogOptionSet LogOptions{TIpLogOptions::loHighData, TIpLogOptions::loTelnet};
  int32_t ReceiveBufferSize = 4096;
  TIpReceiveMode ReceiveMode = TIpReceiveMode::rmLine;
  int32_t SendBufferSize = 4096;
  bool StripLineTerminator = false;
};

// The two ends of a connection; addresses in network order, ports in host order.
struct TIpConnRec {
  in_addr RemoteAddr{};
  uint16_t RemotePort = 0;
  in_addr LocalAddr{};
  uint16_t LocalPort = 0;
};

// Byte counters of a socket. "Raw" counts what passed through recv/send; the others
// count user data. The first four count since the last reset, the totals since the
// last connect. 64-bit, so a long session never wraps them.
struct TIpSockStatRec {
  uint64_t BytesRcvd = 0;
  uint64_t BytesSent = 0;
  uint64_t RawBytesRcvd = 0;
  uint64_t RawBytesSent = 0;
  uint64_t TotalBytesRcvd = 0;
  uint64_t TotalBytesSent = 0;
  uint64_t TotalRawBytesRcvd = 0;
  uint64_t TotalRawBytesSent = 0;
};
