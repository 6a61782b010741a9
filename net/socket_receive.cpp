// The receive path of the data socket: recv into the buffer, the SOCKS and Telnet
// layers and the other filters, copies for terminal windows, and line assembly.
#include "framework/streams.h"
#include "net/sock_control.h"
#include "net/socket_data.h"
#include "net/winsock_access.h"

void TIpDataSocket::HandleRead() {
  TIpSocketUse use(this);
  if (Gone() || close_started_) return;
  if (!connected_) {
    // WinSock may tell of the first bytes before it tells of the connection (Wine posts
    // the two notices in this order when they come together). No further read notice
    // comes before a recv: the read is made once the connection has been reported.
    read_before_connect_ = true;
    return;
  }
  idle_count_ = 0;
  // One recv per notice (WinSock posts the next FD_READ while data remains, and a notice
  // costs less than a recv that finds nothing), unless the recv filled all the room it
  // had: then more is almost surely waiting, and reading it at once saves the wait for
  // the next notice, a good part of a millisecond under Wine. A few times at most, so
  // that the other sockets and messages get their turn.
  for (int reads = 0; reads < kMaxReadsPerNotice; ++reads) {
    if (terminal_copies_.Full()) {
      read_waits_for_terminals_ = true;
      return;
    }
    if (ReadSocket(false) == 0) return;
    while (!Gone() && ProcessReceived()) {
    }
    if (Gone() || close_started_ || !last_read_filled_) return;
  }
}

void TIpDataSocket::Drain() {
  uint64_t total = 0;
  while (!Gone() && total < kMaxDrainBytes) {
    const uint32_t count = ReadSocket(true);
    if (count == 0) return;
    while (!Gone() && ProcessReceived()) {
    }
    total += count;
  }
}

uint32_t TIpDataSocket::ReadSocket(bool closing) {
  if (handle_ == INVALID_SOCKET || handle_closed_ || Gone()) return 0;
  if (!closing && !connected_) return 0;
  assembler_.MakeRoom();
  const uint32_t room = assembler_.FreeSize();
  if (room == 0) return 0;
  uint8_t* area = assembler_.FreeArea();
  TIpWinSockAccess& ws = IpWinSockAccess();
  const int n = ws.recv(handle_, reinterpret_cast<char*>(area), static_cast<int>(room), 0);
  last_read_filled_ = n == static_cast<int>(room);
  if (n == SOCKET_ERROR) {
    const int error = LastError();
    if (closing || error == kIpErrWouldBlock || error == kIpErrNotConnected || error == kIpErrConnReset) {
      return 0;
    }
    throw EIpWinSockError(error, "Recv");
  }
  if (n > 0 && LogOptions.Contains(TIpLogOptions::loLowData)) LogData(kIpDebugRecvApi, area, n);
  stats_.RawBytesRcvd += static_cast<uint32_t>(n);
  stats_.TotalRawBytesRcvd += static_cast<uint32_t>(n);
  const uint32_t count = FilterReceived(area, static_cast<uint32_t>(n));
  if (Gone()) return 0;
  assembler_.Received(count);
  return count;
}

uint32_t TIpDataSocket::FilterReceived(uint8_t* data, uint32_t count) {
  if (socks_.Negotiating() || socks_.State() == TIpSocksNegotiation::ssRefused) {
    count = static_cast<uint32_t>(socks_.Receive(data, count, *this));
    if (Gone()) return 0;
  }
  if (telnet_ && count > 0) {
    count = static_cast<uint32_t>(telnet_filter_.Filter(data, count, *this));
    if (Gone()) return 0;
  }
  if (strip_high_bit_) {
    for (uint32_t i = 0; i < count; ++i) data[i] &= 0x7F;
  }
  if (echo_received_ && count > 0) QueueBlock(data, count, nullptr, false, true, false);
  if (discard_received_) count = 0;
  if (count > 0 && LogOptions.Contains(TIpLogOptions::loHighData)) LogData(kIpDebugRead, data, count);
  terminal_copies_.Received(data, count);
  stats_.BytesRcvd += count;
  stats_.TotalBytesRcvd += count;
  active_ = true;
  return count;
}

bool TIpDataSocket::ProcessReceived() {
  if (!assembler_.HasUnread()) return false;
  switch (ReceiveMode) {
    case TIpReceiveMode::rmLine: {
      // The line's storage is kept from line to line, except for lines found while a
      // handler of an earlier one still holds it.
      std::string spare;
      std::string& line = delivering_ ? spare : line_buffer_;
      switch (assembler_.ProcessLine(line)) {
        case TIpLineAssembler::TStep::Line:
          DeliverLine(line);
          if (line.capacity() > 0x10000) std::string().swap(line);  // no long line kept
          return true;
        case TIpLineAssembler::TStep::LineTooLong:
          Owner()->DoError(handle_, kIpErrLineTooLong, "Received line too long, exceeds MaxLineBuf");
          return true;  // the lines after it may be complete already
        case TIpLineAssembler::TStep::Piece:
          DeliverLine(line, true);
          return true;
        case TIpLineAssembler::TStep::None:
          return false;
      }
      return false;
    }
    case TIpReceiveMode::rmStream:
      if (!ReceiveStream) throw EIpProgrammerError("Stream not assigned");
      ReceiveStream->WriteBuffer(assembler_.Unread(), assembler_.UnreadCount());
      assembler_.ConsumeAll();
      return false;
    case TIpReceiveMode::rmAny: {
      std::string line;
      if (!assembler_.TakeAll(line)) return false;
      DeliverLine(line);
      return true;
    }
  }
  return false;
}

void TIpDataSocket::DeliverLine(const std::string& line, bool piece) {
  if (Gone()) return;
  ++delivering_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{delivering_};
  if (piece) {
    Owner()->DoReadLinePiece(handle_, line);
  } else {
    Owner()->DoReadLine(handle_, line);
  }
}
