// Records what a client component reports, as readable lines, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/format.h"
#include "net/client.h"

class ClientEvents : public TObject {
 public:
  explicit ClientEvents(TIpSockControl& control) {
    control.OnStatus = TIpStatusEvent(this, &ClientEvents::Status);
    control.OnReadLine = TIpReadLineEvent(this, &ClientEvents::ReadLine);
    control.OnError = TIpErrorEvent(this, &ClientEvents::Error);
    control.OnItemSent = TIpItemSentEvent(this, &ClientEvents::ItemSent);
    control.OnIdleTimeout = TIpIdleTimeoutEvent(this, &ClientEvents::IdleTimeout);
  }

  void Status(TObject*, SOCKET, TIpStatusType event, const TIpConnRec& connection, const TIpSockStatRec& stats) {
    last_connection = connection;
    last_stats = stats;
    switch (event) {
      case TIpStatusType::stConnect: Add("connect"); break;
      case TIpStatusType::stDisconnect: Add("disconnect"); break;
      case TIpStatusType::stProgress: ++progress; break;
    }
    if (on_status) on_status(event);
  }
  void ReadLine(TObject*, SOCKET, const std::string& line) {
    lines.push_back(line);
    Add("line " + line);
    if (on_line) on_line(line);
  }
  void Error(TObject*, SOCKET, int code, const std::string& text) {
    errors.push_back(text);
    Add(Format("error %d %s", code, text));
  }
  void ItemSent(TObject*, SOCKET, uint32_t item, uint32_t remaining) {
    Add(Format("sent %u %u", item, remaining));
  }
  void IdleTimeout(TObject*, SOCKET, bool& reset) {
    ++idle;
    reset = reset_idle;
  }

  bool Has(const std::string& event) const {
    for (const std::string& e : events) {
      if (e == event) return true;
    }
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const std::string& e : events) {
      if (e.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::vector<std::string> events;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  int progress = 0;
  int idle = 0;
  bool reset_idle = false;
  TIpConnRec last_connection{};
  TIpSockStatRec last_stats{};
  std::function<void(TIpStatusType)> on_status;
  std::function<void(const std::string&)> on_line;

 private:
  void Add(const std::string& e) { events.push_back(e); }
};

// A client that hands each line over at once, inside the receive loop, as the protocol
// clients do.
class TSyncLineClient : public TIpClient {
 public:
  using TIpClient::TIpClient;

 protected:
  void DoReadLine(SOCKET socket, const std::string& line) override {
    if (OnReadLine) OnReadLine(this, socket, line);
  }
};
