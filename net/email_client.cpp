/*
 * Lets a protocol client send command lines and keep an idle limit and counters on its connection.
 * HandleRead marks the span of a read notice; SendText collects text during it and sends directly
 * outside it. When the notice ends, by return or by exception, FlushText sends what was collected
 * if the connection is still the same.
 */
#include "net/email_client.h"

#include "framework/application.h"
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

void TIpCustomEmailClass::SendText(const std::string& text) {
  if (in_read_) {
    pending_text_ += text;
    if (pending_text_.size() >= kMaxPendingText) FlushText();  // a message body goes in pieces
    return;
  }
  PutString(GetHandle(), text, false);
}

void TIpCustomEmailClass::HandleRead(SOCKET socket) {
  struct Flush {
    TIpCustomEmailClass* self;
    // A destructor: nothing may leave it.
    ~Flush() {
      // Cleared first, so text sent from here on goes straight out instead of being collected with
      // nothing left to flush it.
      self->in_read_ = false;
      ExceptionBarrier(self, [this] { self->FlushText(); });
    }
  } flush{this};
  in_read_ = true;
  text_socket_ = GetHandle();
  TIpCustomClient::HandleRead(socket);
}

// The text collected during a read notice, in one send; dropped when its connection has
// gone meanwhile.
void TIpCustomEmailClass::FlushText() {
  if (pending_text_.empty()) return;
  std::string text;
  // Emptied before sending, so a failing send or a nested call cannot send the same text twice.
  text.swap(pending_text_);
  if (HasSocket() && GetHandle() == text_socket_) PutString(text_socket_, text, false);
}

void TIpCustomEmailClass::SetIdleTimeout(uint32_t ms) {
  idle_timeout_ = ms;
  if (GetConnected()) ApplyIdleTimeout(ms);
}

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
