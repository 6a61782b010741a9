// Common base of the POP3, SMTP and NNTP clients: a client component with the few
// services every protocol client needs (own-window messages, debug text, statistics).
#pragma once

#include <cstdint>
#include <string>

#include "net/client.h"

class TIpCustomEmailClass : public TIpCustomClient {
 public:
  explicit TIpCustomEmailClass(TComponent* owner);

 protected:
  // Posts a message to the component's own hidden window; it comes back through Dispatch.
  void PostToSelf(unsigned msg, uintptr_t wparam, intptr_t lparam);
  // Records a text entry in the debug log while it is enabled.
  void DebugText(const std::string& text);
  // Queues one protocol line (CR LF included by the caller) on the data socket.
  void SendText(const std::string& text);
  // The idle time-out of the data socket, when there is one.
  void ApplyIdleTimeout(uint32_t ms);
  void ResetSocketStatistics();
  TIpSockStatRec SocketStatistics();
};
