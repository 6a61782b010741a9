#include "net/email_client.h"

#include "net/debug_log.h"

TIpCustomEmailClass::TIpCustomEmailClass(TComponent* owner) : TIpCustomClient(owner) {}

void TIpCustomEmailClass::PostToSelf(unsigned msg, uintptr_t wparam, intptr_t lparam) {
  ::PostMessageW(WindowHandle(), msg, wparam, lparam);
}

void TIpCustomEmailClass::DebugText(const std::string& text) {
  TIpDebugLog* log = DebugLog();
  if (!log || !log->Enabled()) return;
  log->AddEntry(0, IpDebugSocketId(GetHandle()), kIpDebugText, text.data(), static_cast<uint32_t>(text.size()));
}

void TIpCustomEmailClass::SendText(const std::string& text) { PutString(GetHandle(), text, false); }

void TIpCustomEmailClass::ApplyIdleTimeout(uint32_t ms) {
  if (HasSocket()) SetSocketIdleTimeout(ms);
}

void TIpCustomEmailClass::ResetSocketStatistics() {
  if (HasSocket()) ResetStatistics(GetHandle());
}

TIpSockStatRec TIpCustomEmailClass::SocketStatistics() {
  TIpSockStatRec stat;
  if (HasSocket()) GetStatistics(GetHandle(), stat);
  return stat;
}
