/*
 * Asks a server for the time over a stream connection or with one datagram and hands the answer to
 * an event. A request is a message posted to the component's own window, so RequestTime returns at
 * once and the work is done in Dispatch. Replies from both transports meet in StoreReply, which
 * keeps the value and posts a second message; only that message fires OnDaytime or OnTime. The
 * poll timer is used as a one-shot: PollTick stops it and RestartPolling starts it again when a
 * request has ended.
 */
#include "net/time_client.h"

#include <cstring>

#include "framework/checked.h"
#include "framework/format.h"
#include "net/winsock_access.h"
#include "net/winsock_errors.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr uint32_t kMillisecondsPerMinute = 60000;

}  // namespace

TIpCustomTimeClient::TIpCustomTimeClient(TComponent* owner) : TIpCustomClient(owner) {
  DefaultPort = 13;
  poll_timer_ = new TTimer(this);
  poll_timer_->SetEnabled(false);
  poll_timer_->SetInterval(0);
  poll_timer_->SetOnTimer(TNotifyEvent(this, &TIpCustomTimeClient::PollTick));
}

TIpCustomTimeClient::~TIpCustomTimeClient() {
  poll_timer_->SetEnabled(false);
  delete poll_timer_;
  poll_timer_ = nullptr;
  CloseDatagram();
}

TDateTime TIpCustomTimeClient::TimeFromSeconds(uint32_t seconds) {
  double total = seconds;
  // The counter wraps at 2^32 seconds, so a value in the lower half is moved one era up; the sum
  // is a double because it no longer fits 32 bits. The 2.0 is the day number of 1900-01-01 counted
  // from 1899-12-30. Seconds 0 give 49710.27 + 2 = 49712.27, which is 2036-02-07 06:28:16.
  if (seconds < 0x80000000u) total += 4294967296.0;
  return total / kSecondsPerDay + 2.0;
}

void TIpCustomTimeClient::SetPollInterval(uint32_t minutes) {
  // The product is formed before any field changes, so a multiplication that throws leaves the old
  // interval in force. The largest value that fits 32 bits is 71582 minutes, or 4294920000 ms.
  const uint32_t interval = checked::Mul(minutes, kMillisecondsPerMinute);
  poll_interval_ = minutes;
  poll_timer_->SetInterval(interval);
  // In the designer the timer stays off; at run time 0 minutes switches polling off.
  if ((ComponentState() & csDesigning) == 0) poll_timer_->SetEnabled(minutes > 0);
}

void TIpCustomTimeClient::SetTimeService(TIpTimeService service) {
  // The service is fixed while connected, because line mode and buffer size below have to match
  // the reply being read.
  if (GetConnected() || service == time_service_) return;
  time_service_ = service;
  if (service == tsDaytime) {
    DefaultPort = 13;
    SockInits()->LineTerminator = TIpLineTerminator::ltCRLF;
    SockInits()->ReceiveBufferSize = 1024;
  } else {
    DefaultPort = 37;
    // A TIME reply is four raw bytes without a terminator, so it must not be split at line ends.
    SockInits()->LineTerminator = TIpLineTerminator::ltNone;
    SockInits()->ReceiveBufferSize = 4;
  }
}

void TIpCustomTimeClient::RequestTime() { ::PostMessageW(WindowHandle(), kTimeMessage, kSendRequest, 0); }

void TIpCustomTimeClient::PollTick(TObject*) {
  poll_timer_->SetEnabled(false);
  RequestTime();
}

void TIpCustomTimeClient::RestartPolling() {
  if (poll_interval_ > 0) poll_timer_->SetEnabled(true);
}

void TIpCustomTimeClient::Dispatch(TMessage& message) {
  if (message.Msg != kTimeMessage) {
    TIpCustomClient::Dispatch(message);
    return;
  }
  if (message.WParam == kSendRequest) {
    // A server that cannot be reached is reported like any socket error.
    try {
      if (SockProtocol() == TIpSockProtocol::spTcp)
        ConnectSocket(Server);
      else
        SendDatagramRequest();
    } catch (const EIpWinSockError& e) {
      DoError(INVALID_SOCKET, e.ErrorCode(), e.Message());
      RestartPolling();
    }
  } else if (message.WParam == kReplyStored) {
    // A datagram has no disconnect event, so its request ends here, while a stream request
    // restarts the timer in DoStatus. The socket is closed before the event fires, so a handler
    // already sees DatagramOutstanding() as false.
    if (SockProtocol() == TIpSockProtocol::spUdp) {
      CloseDatagram();
      RestartPolling();
    }
    if (time_service_ == tsDaytime)
      OnDaytime(this, daytime_);
    else
      OnTime(this, time_);
  }
}

void TIpCustomTimeClient::CloseDatagram() {
  if (datagram_ == INVALID_SOCKET) return;
  const SOCKET s = datagram_;
  // The field is cleared first, so HandleRead no longer takes this handle for the outstanding
  // request.
  datagram_ = INVALID_SOCKET;
  IpWinSockAccess().closesocket(s);
  ForgetNotices(s);
}

void TIpCustomTimeClient::SendDatagramRequest() {
  TIpWinSockAccess& ws = IpWinSockAccess();
  // A new request replaces an outstanding one: its socket goes first.
  CloseDatagram();
  // The server's address; an empty or unknown name never means 0.0.0.0.
  const uint32_t address = Server.empty() ? 0 : LookupAddress(Server);
  if (address == 0 || address == INADDR_NONE) throw EIpWinSockError(kIpErrHostNotFound, "GetHostByName");
  const SOCKET s = ws.socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) throw EIpBaseException("invalid udp socket");
  // Stored before the next call can fail, so that CloseDatagram finds the socket and releases it.
  datagram_ = s;
  if (ws.WSAAsyncSelect(s, WindowHandle(), kIpMsgSocketNotice, FD_READ) != 0) {
    // Read before CloseDatagram, whose closesocket call can overwrite the last error.
    const int error = ws.WSAGetLastError();
    CloseDatagram();
    throw EIpWinSockError(error, "WSAAsyncSelect");
  }
  peer_ = sockaddr_in{};
  peer_.sin_family = AF_INET;
  peer_.sin_addr.s_addr = address;
  const uint16_t port = DatagramPort ? DatagramPort : (time_service_ == tsTime ? 37 : 13);
  peer_.sin_port = ws.htons(port);
  const char byte = 0;
  ws.sendto(s, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&peer_), static_cast<int>(sizeof(peer_)));
}

void TIpCustomTimeClient::HandleRead(SOCKET socket) {
  if (datagram_ == INVALID_SOCKET || socket != datagram_) {
    TIpCustomClient::HandleRead(socket);
    return;
  }
  // On Windows a datagram longer than the buffer makes recvfrom fail, so it is dropped by the test
  // for a negative n.
  char buffer[257] = {};
  sockaddr_in from{};
  int from_length = static_cast<int>(sizeof(from));
  const int n = IpWinSockAccess().recvfrom(datagram_, buffer, static_cast<int>(sizeof(buffer)), 0,
                                           reinterpret_cast<sockaddr*>(&from), &from_length);
  if (n < 0) return;
  // Only the server asked may answer; anything else is read and dropped.
  if (from.sin_addr.s_addr != peer_.sin_addr.s_addr || from.sin_port != peer_.sin_port) return;
  StoreReply(buffer, static_cast<size_t>(n), socket);
}

void TIpCustomTimeClient::DoReadLine(SOCKET socket, const std::string& line) {
  // An empty line counts as no reply: the stored value stays and no event is posted.
  if (!line.empty()) StoreReply(line.data(), line.size(), socket);
}

void TIpCustomTimeClient::StoreReply(const char* data, size_t length, SOCKET socket) {
  if (time_service_ == tsTime) {
    if (length < 4) {
      // No time at all: an error, and the request is over.
      if (socket == datagram_) {
        // Only a datagram request is ended here; a stream request ends with its disconnect.
        CloseDatagram();
        RestartPolling();
      }
      DoError(socket, kIpErrShortTimeReply,
              Format("Time reply too short: %d of 4 bytes", static_cast<int>(length)));
      return;
    }
    auto byte = [data](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[i])); };
    // The bytes arrive with the highest first, and the cast to unsigned char keeps values above
    // 127 from being sign-extended. 83 AA 7E 80 gives 2208988800 seconds, which is day 25569, or
    // 1970-01-01.
    time_ = TimeFromSeconds(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
  } else {
    // The text ends at the first NUL or at the received length, whichever comes first.
    daytime_.assign(data, strnlen(data, length));
  }
  ::PostMessageW(WindowHandle(), kTimeMessage, kReplyStored, 0);
}

void TIpCustomTimeClient::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec&,
                                   const TIpSockStatRec&) {
  if (event == TIpStatusType::stDisconnect) RestartPolling();
  if (event == TIpStatusType::stConnect && SockProtocol() == TIpSockProtocol::spUdp) PutString(socket, "", false);
}
