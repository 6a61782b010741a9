/*
 * Registers the two base classes and TIpClient with the form reader's class registry, so that a
 * form resource can set their properties and events by name. Each entry pairs a published name
 * with a small lambda that takes the object and the converted value, then calls a setter or
 * assigns a field. RegisterIpClientClass brings in the bases and the enum names before the
 * client's own entries, and ends with the property groups shared with the other clients.
 */
#include "net/net_classes.h"

#include "framework/form_reader_registry.h"
#include "net/client.h"
#include "net/debug_log.h"
#include "net/event_log.h"
#include "net/ip_base_control.h"
#include "net/net_class_properties.h"

namespace {

// One list serves both spellings of the property, "SocketOptions" and "SockInits.SocketOptions",
// so they accept the same names. The handlers pass the resulting bits straight to
// TIpSockOptionSet::FromBits, so the order here must agree with the enum's.
const std::vector<std::string> kSocketOptions{"soBroadcast",      "soDebug",    "soDiscardReceived", "soDontRoute",
                                              "soEchoReceived",   "soEchoSent", "soKeepAlive",       "soNoDelay",
                                              "soReuseAddr",      "soStripHighBit", "soTelnet"};

// A character property: one character in quotes (#10 included) or its code.
char CharValue(const TFormValue& value, TFormReadContext& context) {
  // An empty string or one of two or more characters is reported with the line the value stands
  // on.
  if (value.kind == TFormValue::kString) {
    if (value.text.size() != 1) context.Fail(value.line, "one character expected");
    return value.text[0];
  }
  // The detour over uint8_t gives codes from 0 to 255. The cast keeps the bit pattern, so 200
  // becomes -56 where char is signed, but is still the same byte.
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
  // The class name serves as the marker for the whole function: a second call, for instance
  // through RegisterIpComponentClasses, leaves before anything is registered twice.
  if (r.FindClass("TIpClient")) return;
  RegisterIpBaseClasses(r);
  // Only names are given, so their order must agree with the enumerators. TIpSocksVersion and
  // TIpWriteMode are also needed by the shared SocksServer and Logs groups of other clients.
  TEnumNames::Register<TIpSockProtocol>({"spTcp", "spUdp"});
  TEnumNames::Register<TIpLineTerminator>({"ltNone", "ltCR", "ltLF", "ltCRLF", "ltOther"});
  TEnumNames::Register<TIpReceiveMode>({"rmLine", "rmStream", "rmAny"});
  TEnumNames::Register<TIpSocksVersion>({"svSocks4", "svSocks4a", "svSocks5"});
  TEnumNames::Register<TIpWriteMode>({"wmOverwrite", "wmAppend"});
  TClassInfo& client = r.Register<TIpClient, TIpBaseComponent>("TIpClient");
  client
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
             // A raw handler gets the plain TPersistent. The cast holds because the entry belongs
             // to TIpClient's registration.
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
      .Event("OnItemSent", [](TIpClient& c, TIpItemSentEvent e) { c.OnItemSent = e; })
      .Event("OnReadLine", [](TIpClient& c, TIpReadLineEvent e) { c.OnReadLine = e; });
  ip_class_properties::SocksServer<TIpClient>(client);
  ip_class_properties::Logs<TIpClient>(client);
  ip_class_properties::SocketEvents<TIpClient>(client);
}
