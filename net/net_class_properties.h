// Property groups that several of the protocol library's components publish alike, for
// their registrations with the form reader (T: the registered class).
#pragma once

#include <string>
#include <vector>

#include "framework/form_reader_registry.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/sock_control.h"

namespace ip_class_properties {

// The debug and event logs, written "DebugLog.FileName = ..." and so on.
template <class T>
void Logs(TClassInfo& info) {
  info.Property("DebugLog.BufferSize", [](T& c, uint32_t v) { c.DebugLog()->SetBufferSize(v); })
      .Property("DebugLog.WriteMode", [](T& c, TIpWriteMode v) { c.DebugLog()->SetWriteMode(v); })
      .Property("DebugLog.Enabled", [](T& c, bool v) { c.DebugLog()->SetEnabled(v); })
      .Property("DebugLog.FileName", [](T& c, std::string v) { c.DebugLog()->SetFileName(v); })
      .Property("EventLog.DateTimeFormat", [](T& c, std::string v) { c.EventLog()->SetDateTimeFormat(v); })
      .Property("EventLog.Enabled", [](T& c, bool v) { c.EventLog()->SetEnabled(v); })
      .Property("EventLog.FileName", [](T& c, std::string v) { c.EventLog()->SetFileName(v); });
}

// The SOCKS server a client connects through.
template <class T>
void SocksServer(TClassInfo& info) {
  info.Property("SocksServer.Address", [](T& c, std::string v) { c.SocksServer()->Address = v; })
      .Property("SocksServer.Password", [](T& c, std::string v) { c.SocksServer()->Password = v; })
      .Property("SocksServer.Port", [](T& c, uint16_t v) { c.SocksServer()->Port = v; })
      .Property("SocksServer.SocksVersion", [](T& c, TIpSocksVersion v) { c.SocksServer()->SocksVersion = v; })
      .Property("SocksServer.UserCode", [](T& c, std::string v) { c.SocksServer()->UserCode = v; });
}

// The socket control's events every client publishes.
template <class T>
void SocketEvents(TClassInfo& info) {
  info.Event("OnAddressReply", [](T& c, TIpAddressReplyEvent e) { c.OnAddressReply = e; })
      .Event("OnError", [](T& c, TIpErrorEvent e) { c.OnError = e; })
      .Event("OnErrorReply", [](T& c, TIpErrorReplyEvent e) { c.OnErrorReply = e; })
      .Event("OnIdleTimeout", [](T& c, TIpIdleTimeoutEvent e) { c.OnIdleTimeout = e; })
      .Event("OnNameReply", [](T& c, TIpNameReplyEvent e) { c.OnNameReply = e; })
      .Event("OnPortReply", [](T& c, TIpPortReplyEvent e) { c.OnPortReply = e; })
      .Event("OnServiceReply", [](T& c, TIpServiceReplyEvent e) { c.OnServiceReply = e; })
      .Event("OnStatus", [](T& c, TIpStatusEvent e) { c.OnStatus = e; });
}

}  // namespace ip_class_properties
