// TIME (RFC 868) and DAYTIME (RFC 867) client over a stream connection or one datagram,
// with optional polling every PollInterval minutes.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

#include "framework/datetime.h"
#include "framework/timer.h"
#include "net/client.h"

enum TIpTimeService : uint8_t { tsDaytime = 0, tsTime = 1 };

// OnError's code for a TIME reply shorter than its four bytes.
constexpr int kIpErrShortTimeReply = 8002;

using TIpClientDaytimeEvent = TEvent<TObject*, const std::string&>;
using TIpClientTimeEvent = TEvent<TObject*, TDateTime>;

class TIpCustomTimeClient : public TIpCustomClient {
 public:
  static constexpr unsigned kTimeMessage = 4762;
  enum : uintptr_t { kReplyStored = 1, kSendRequest = 2 };

  explicit TIpCustomTimeClient(TComponent* owner);
  ~TIpCustomTimeClient() override;

  TIpClientDaytimeEvent OnDaytime;
  TIpClientTimeEvent OnTime;
  uint32_t PollInterval() const { return poll_interval_; }
  void SetPollInterval(uint32_t minutes);
  std::string Server;
  TIpTimeService TimeService() const { return time_service_; }
  void SetTimeService(TIpTimeService service);
  // Port of a datagram request; 0 asks the service's standard port (37 or 13).
  uint16_t DatagramPort = 0;

  // Asks for the time once the posted request message is handled.
  void RequestTime();

  const std::string& DaytimeText() const { return daytime_; }
  TDateTime Time() const { return time_; }
  bool DatagramOutstanding() const { return datagram_ != INVALID_SOCKET; }
  TTimer* PollTimer() const { return poll_timer_; }

  // Seconds since 1900 as RFC 868 counts them: a value below 2^31 lies after
  // 2036-02-07 06:28:16 UTC, in the next 2^32-second era.
  static TDateTime TimeFromSeconds(uint32_t seconds);

  void Dispatch(TMessage& message) override;

 protected:
  void DoReadLine(SOCKET socket, const std::string& line) override;
  void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                const TIpSockStatRec& stats) override;
  void HandleRead(SOCKET socket) override;

 private:
  void PollTick(TObject* sender);
  void RestartPolling();
  void SendDatagramRequest();
  void CloseDatagram();
  void StoreReply(const char* data, size_t length, SOCKET socket);

  uint32_t poll_interval_ = 0;
  TIpTimeService time_service_ = tsDaytime;
  std::string daytime_;
  TDateTime time_ = 0;
  TTimer* poll_timer_ = nullptr;  // owned as a component
  SOCKET datagram_ = INVALID_SOCKET;
  sockaddr_in peer_{};
};

class TIpTimeClient : public TIpCustomTimeClient {
 public:
  using TIpCustomTimeClient::TIpCustomTimeClient;
};
