#include "net/net_classes.h"

#include "framework/form_reader_registry.h"
#include "net/client.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/ip_base_control.h"

namespace {

const std::vector<std::string> kSocketOptions{"soBroadcast",      "soDebug",    "soDiscardReceived", "soDontRoute",
                                              "soEchoReceived",   "soEchoSent", "soKeepAlive",       "soNoDelay",
                                              "soReuseAddr",      "soStripHighBit", "soTelnet"};

// A character property: one character in quotes (#10 included) or its code.
char CharValue(const TFormValue& value, TFormReadContext& context) {
  if (value.kind == TFormValue::kString) {
    if (value.text.size() != 1) context.Fail(value.line, "one character expected");
    return value.text[0];
  }
  return static_cast<char>(form_values::Convert<uint8_t>(value, context));
}

}  // namespace

void RegisterIpBaseClasses(TClassRegistry& r) {
  r.Register<TIpBaseComponent, TComponent>("TIpBaseComponent")
      .Property("Version", [](TIpBaseComponent& c, std::string v) { c.SetVersion(v); });
  r.Register<TIpBaseWinControl, TWinControl>("TIpBaseWinControl")
      .Property("Version", [](TIpBaseWinControl& c, std::string v) { c.SetVersion(v); });
}

void RegisterIpClientClass(TClassRegistry& r) {
  if (r.FindClass("TIpClient")) return;
  RegisterIpBaseClasses(r);
  TEnumNames::Register<TIpSockProtocol>({"spTcp", "spUdp"});
  TEnumNames::Register<TIpLineTerminator>({"ltNone", "ltCR", "ltLF", "ltCRLF", "ltOther"});
  TEnumNames::Register<TIpReceiveMode>({"rmLine", "rmStream", "rmAny"});
  TEnumNames::Register<TIpSocksVersion>({"svSocks4", "svSocks4a", "svSocks5"});
  TEnumNames::Register<TIpWriteMode>({"wmOverwrite", "wmAppend"});
  r.Register<TIpClient, TIpBaseComponent>("TIpClient")
      .Property("DefaultPort", [](TIpClient& c, uint16_t v) { c.DefaultPort = v; })
      .Property("TimerInterval", [](TIpClient& c, uint32_t v) { c.SetTimerInterval(v); })
      .Property("SockProtocol", [](TIpClient& c, TIpSockProtocol v) { c.SetSockProtocol(v); })
      .Set("StatusEvents", {"stConnect", "stDisconnect", "stProgress"},
           [](TIpClient& c, unsigned v) { c.StatusEvents = TIpStatusSet::FromBits(v); })
      // The data-socket settings; the program's form names the options without "SockInits.".
      .Set("SocketOptions", kSocketOptions,
           [](TIpClient& c, unsigned v) { c.SockInits()->SocketOptions = TIpSockOptionSet::FromBits(v); })
      .Set("SockInits.SocketOptions", kSocketOptions,
           [](TIpClient& c, unsigned v) { c.SockInits()->SocketOptions = TIpSockOptionSet::FromBits(v); })
      .Property("SockInits.FixedLineLength", [](TIpClient& c, uint32_t v) { c.SockInits()->FixedLineLength = v; })
      .Property("SockInits.IdleTimeout", [](TIpClient& c, uint32_t v) { c.SockInits()->IdleTimeout = v; })
      .Raw("SockInits.LineTermChar",
           [](TPersistent& object, const TFormValue& value, TFormReadContext& context) {
             static_cast<TIpClient&>(object).SockInits()->LineTermChar = CharValue(value, context);
           })
      .Property("SockInits.LineTerminator",
                [](TIpClient& c, TIpLineTerminator v) { c.SockInits()->LineTerminator = v; })
      .Set("SockInits.LogOptions", {"loHighData", "loLowData", "loTelnet"},
           [](TIpClient& c, unsigned v) { c.SockInits()->LogOptions = TIpLogOptionSet::FromBits(v); })
      .Property("SockInits.ReceiveBufferSize", [](TIpClient& c, int32_t v) { c.SockInits()->ReceiveBufferSize = v; })
      .Property("SockInits.ReceiveMode", [](TIpClient& c, TIpReceiveMode v) { c.SockInits()->ReceiveMode = v; })
      .Property("SockInits.SendBufferSize", [](TIpClient& c, int32_t v) { c.SockInits()->SendBufferSize = v; })
      .Property("SockInits.StripLineTerminator",
                [](TIpClient& c, bool v) { c.SockInits()->StripLineTerminator = v; })
      .Property("SocksServer.Address", [](TIpClient& c, std::string v) { c.SocksServer()->Address = v; })
      .Property("SocksServer.Password", [](TIpClient& c, std::string v) { c.SocksServer()->Password = v; })
      .Property("SocksServer.Port", [](TIpClient& c, uint16_t v) { c.SocksServer()->Port = v; })
      .Property("SocksServer.SocksVersion",
                [](TIpClient& c, TIpSocksVersion v) { c.SocksServer()->SocksVersion = v; })
      .Property("SocksServer.UserCode", [](TIpClient& c, std::string v) { c.SocksServer()->UserCode = v; })
      .Property("DebugLog.BufferSize", [](TIpClient& c, uint32_t v) { c.DebugLog()->SetBufferSize(v); })
      .Property("DebugLog.WriteMode", [](TIpClient& c, TIpWriteMode v) { c.DebugLog()->SetWriteMode(v); })
      .Property("DebugLog.Enabled", [](TIpClient& c, bool v) { c.DebugLog()->SetEnabled(v); })
      .Property("DebugLog.FileName", [](TIpClient& c, std::string v) { c.DebugLog()->SetFileName(v); })
      .Property("EventLog.DateTimeFormat", [](TIpClient& c, std::string v) { c.EventLog()->SetDateTimeFormat(v); })
      .Property("EventLog.Enabled", [](TIpClient& c, bool v) { c.EventLog()->SetEnabled(v); })
      .Property("EventLog.FileName", [](TIpClient& c, std::string v) { c.EventLog()->SetFileName(v); })
      .Event("OnAddressReply", [](TIpClient& c, TIpAddressReplyEvent e) { c.OnAddressReply = e; })
      .Event("OnError", [](TIpClient& c, TIpErrorEvent e) { c.OnError = e; })
      .Event("OnErrorReply", [](TIpClient& c, TIpErrorReplyEvent e) { c.OnErrorReply = e; })
      .Event("OnIdleTimeout", [](TIpClient& c, TIpIdleTimeoutEvent e) { c.OnIdleTimeout = e; })
      .Event("OnItemSent", [](TIpClient& c, TIpItemSentEvent e) { c.OnItemSent = e; })
      .Event("OnNameReply", [](TIpClient& c, TIpNameReplyEvent e) { c.OnNameReply = e; })
      .Event("OnPortReply", [](TIpClient& c, TIpPortReplyEvent e) { c.OnPortReply = e; })
      .Event("OnReadLine", [](TIpClient& c, TIpReadLineEvent e) { c.OnReadLine = e; })
      .Event("OnServiceReply", [](TIpClient& c, TIpServiceReplyEvent e) { c.OnServiceReply = e; })
      .Event("OnStatus", [](TIpClient& c, TIpStatusEvent e) { c.OnStatus = e; });
}
