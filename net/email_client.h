// Common base of the POP3, SMTP and NNTP clients: a client component with the few
// services every protocol client needs (own-window messages, debug text, statistics,
// and command lines sent in one piece per read notice).
#pragma once

#include <cstdint>
#include <string>

#include "net/client.h"

class TIpCustomEmailClass : public TIpCustomClient {
 public:
  explicit TIpCustomEmailClass(TComponent* owner);

  // The idle time-out of the data socket in ms, applied at once while connected and by
  // the client at each connect.
  uint32_t IdleTimeout() const { return idle_timeout_; }
  void SetIdleTimeout(uint32_t ms);
  // The byte counters of the connection; all 0 without one.
  TIpSockStatRec SocketStatistics();

 protected:
  // Posts a message to the component's own hidden window; it comes back through Dispatch.
  void PostToSelf(unsigned msg, uintptr_t wparam, intptr_t lparam);
  // Records a text entry in the debug log while it is enabled.
  void DebugText(const std::string& text);
  // Queues protocol text (CR LF included by the caller) on the data socket. While the
  // replies of a read notice are handled, the text is collected and goes out in one
  // send once they have been: every send costs wineserver round trips under Wine, and a
  // client that pipelines issues a command per reply.
  void SendText(const std::string& text);
  // The idle time-out of the data socket, when there is one.
  void ApplyIdleTimeout(uint32_t ms);
  void ResetSocketStatistics();

  void HandleRead(SOCKET socket) override;

 private:
  static constexpr size_t kMaxPendingText = 65536;
  void FlushText();

  uint32_t idle_timeout_ = 0;
  bool in_read_ = false;
  SOCKET text_socket_ = INVALID_SOCKET;  // the connection the collected text is for
  std::string pending_text_;
};
